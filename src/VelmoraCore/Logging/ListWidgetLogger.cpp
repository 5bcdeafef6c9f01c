#include "VelmoraCore/Logging/ListWidgetLogger.h"

#include <QBrush>
#include <QColor>
#include <QListWidget>

#include "VelmoraCore/Logging/LogListWidget.h"

namespace VelmoraCore {
namespace Logging {

namespace {

struct RowStyle {
    QColor background;
    bool showParent;
};

RowStyle styleFor(LogLevel level)
{
    switch (level) {
    case TimingLevel:
        return {QColor(25, 255, 0), true};
    case InfoLevel:
        return {QColor(255, 255, 255), false};
    case WarningLevel:
        return {QColor(255, 243, 73), true};
    case CriticalLevel:
        return {QColor(255, 2, 0), true};
    default:
        // DebugLevel ends up here, as would a value outside the enum: a grey row that leaves the
        // parent as it is.
        return {QColor(220, 220, 220), false};
    }
}

} // namespace

ListWidgetLogger::ListWidgetLogger(QWidget* parent)
    : listWidget(new LogListWidget(parent)), parent(parent)
{
}

void ListWidgetLogger::log(QString message, LogLevel level)
{
    // Made apart from the list and added whole: a row made inside the list
    // looks itself up among all the rows as it gets its text.
    auto* row = new QListWidgetItem(message);
    const RowStyle style = styleFor(level);
    if (style.showParent && parent)
        parent->setVisible(true);
    row->setBackground(QBrush(style.background));
    listWidget->addItem(row);
}

} // namespace Logging
} // namespace VelmoraCore
