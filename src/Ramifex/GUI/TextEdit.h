#pragma once

#include <QTextEdit>

class QMimeData;

namespace Ramifex {
namespace GUI {

// The editor of one script tab. Scripts are plain text: whatever is pasted or
// dropped into it arrives as plain text, and dropped files are left to the
// main window, which opens them in tabs.
class TextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TextEdit(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace GUI
} // namespace Ramifex
