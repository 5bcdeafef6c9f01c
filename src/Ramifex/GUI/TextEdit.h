#pragma once

#include <QTextEdit>

namespace Ramifex {
namespace GUI {

// The editor of one script tab. Scripts are plain text: whatever is pasted
// or dropped into it arrives as plain text.
class TextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TextEdit(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace GUI
} // namespace Ramifex
