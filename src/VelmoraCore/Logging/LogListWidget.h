#pragma once

#include <QListWidget>

namespace VelmoraCore {
namespace Logging {

// The rows of the log: a list that keeps its newest row in view, where an
// appended row costs the same however many rows the list holds. After an
// insertion the list lays out all its rows again; so each row is measured
// once, as it arrives, and the view moves to the newest row as part of that
// layout instead of forcing a layout per row.
class LogListWidget : public QListWidget {
public:
    explicit LogListWidget(QWidget* parent);

    void doItemsLayout() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scrollToNewRows();
    void measureRows(int first, int last);

    bool followNewestRow = false;
};

} // namespace Logging
} // namespace VelmoraCore
