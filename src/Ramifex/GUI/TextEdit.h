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

    // The script as its file holds it, line ends as line feeds. Unlike
    // toPlainText, which gives no-break spaces back as spaces and line
    // separators as line feeds, it keeps every character the editor holds.
    QString scriptText() const;
    // Fills the editor with a script; false when the editor could not keep
    // every character of it: the document turns paragraph separators (and
    // the two characters it reserves for frames) into line breaks.
    bool setScriptText(const QString& text);

public slots:
    // Inserts the snippet of the command menu entry that sent the signal.
    void insertText();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace GUI
} // namespace Ramifex
