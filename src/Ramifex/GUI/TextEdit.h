#pragma once

#include <QTextEdit>

namespace Ramifex {
namespace GUI {

// The editor of one script tab. Scripts are plain text: whatever is pasted
// or dropped into it arrives as plain text. Its context menu starts with the
// language's common commands.
class TextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TextEdit(QWidget* parent = nullptr);

public slots:
    // Inserts the snippet of the command menu entry that sent the signal.
    void insertText();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace GUI
} // namespace Ramifex
