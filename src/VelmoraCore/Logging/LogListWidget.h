#pragma once

#include <QListWidget>

namespace VelmoraCore {
namespace Logging {

// The rows of the log: a list that keeps its newest row in view as rows are
// appended, where an appended row costs the same however many rows the list
// holds already. A list lays out every row again after each insertion, so
// each row is measured once, when it arrives, and the view follows the newest
// row in that layout rather than forcing one layout per row.
class LogListWidget : public QListWidget {
public:
    explicit LogListWidget(QWidget* parent);

    void doItemsLayout() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measureRows(int first, int last);

    bool followNewestRow = false;
};

} // namespace Logging
} // namespace VelmoraCore
