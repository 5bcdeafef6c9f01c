/*
 * Turns each message into a list row; its level picks the row's colour and whether the parent is
 * made visible.
 */
#include "VelmoraCore/Logging/ListWidgetLogger.h"

#include <QBrush>
#include <QColor>
#include <QListWidget>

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
    : listWidget(new QListWidget(parent)), parent(parent)
{
}

void ListWidgetLogger::log(QString message, LogLevel level)
{
    // Constructing the item with the list appends it and makes the list its owner, so nothing here
    // deletes it.
    auto* item = new QListWidgetItem(message, listWidget);
    const RowStyle style = styleFor(level);
    if (style.showParent && parent)
        parent->setVisible(true);
    item->setBackground(QBrush(style.background));
    listWidget->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

} // namespace Logging
} // namespace VelmoraCore
