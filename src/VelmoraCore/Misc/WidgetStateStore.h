#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace VelmoraCore {
namespace Misc {

// Keeps dialog field values in memory for the rest of the program run, so
// that a dialog built anew shows what the user entered the last time. Nothing
// is written to disk. Used on the GUI thread only.
class WidgetStateStore {
public:
    static bool contains(const QString& key);
    // An invalid QVariant when nothing is stored under the key.
    static QVariant value(const QString& key);
    static void setValue(const QString& key, const QVariant& value);

    // Line edits, check boxes, spin boxes, radio buttons and combo boxes;
    // an empty key means the widget's object name. Other widgets are
    // reported and left out.
    static void storeWidget(QWidget* widget, QString key = QString());
    // Changes the widget only when a value is stored under the key.
    static void restoreWidget(QWidget* widget, QString key = QString());
};

} // namespace Misc
} // namespace VelmoraCore
