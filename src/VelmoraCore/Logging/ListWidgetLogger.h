#pragma once

#include "VelmoraCore/Logging/Logger.h"

class QListWidget;
class QWidget;

namespace VelmoraCore {
namespace Logging {

// Shows every message as a coloured row of a list, and brings its parent
// (the Log dock) into view for the messages that need attention.
class ListWidgetLogger : public Logger {
public:
    explicit ListWidgetLogger(QWidget* parent);

    void log(QString message, LogLevel level) override;

    QListWidget* getListWidget() const { return listWidget; }

private:
    QListWidget* listWidget; // owned by `parent`
    QWidget* parent;
};

} // namespace Logging
} // namespace VelmoraCore
