#include "VelmoraCore/Logging/LogListWidget.h"

#include <QEvent>

namespace VelmoraCore {
namespace Logging {

LogListWidget::LogListWidget(QWidget* parent) : QListWidget(parent) {}

void LogListWidget::doItemsLayout()
{
    QListWidget::doItemsLayout();
    scrollToNewRows();
}

void LogListWidget::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsInserted(parent, start, end);
    measureRows(start, end);
    followNewestRow = true;
}

bool LogListWidget::viewportEvent(QEvent* event)
{
    // The rows can be painted before the list lays out the new ones, by an
    // update handled ahead of the layout or a repaint while no events are
    // processed: laying them out first keeps every paint at the newest row.
    if (event->type() == QEvent::Paint)
        executeDelayedItemsLayout();
    return QListWidget::viewportEvent(event);
}

void LogListWidget::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    // The sizes kept with the rows were measured in the old font or style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measureRows(0, count() - 1);
}

// Scrolling once the new rows have their places costs nothing per row.
void LogListWidget::scrollToNewRows()
{
    if (followNewestRow) {
        followNewestRow = false;
        scrollToBottom();
    }
}

// Keeps each row's size with the row, as its delegate measures it, so that a
// layout reads the sizes instead of measuring every row's text again. Rows
// keep the text and look they were added with.
void LogListWidget::measureRows(int first, int last)
{
    const QStyleOptionViewItem options = viewOptions();
    for (int row = first; row <= last; ++row) {
        QListWidgetItem* rowItem = item(row);
        if (rowItem->data(Qt::SizeHintRole).isValid())
            rowItem->setData(Qt::SizeHintRole, QVariant()); // else the delegate answers with it
        const QModelIndex index = indexFromItem(rowItem);
        rowItem->setSizeHint(itemDelegate(index)->sizeHint(options, index));
    }
}

} // namespace Logging
} // namespace VelmoraCore
