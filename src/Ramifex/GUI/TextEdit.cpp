#include "Ramifex/GUI/TextEdit.h"

#include "Ramifex/GUI/CommandHelpMenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextDocument>

#include <memory>

namespace Ramifex {
namespace GUI {

TextEdit::TextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
}

QString TextEdit::scriptText() const
{
    // The raw text holds every character as it was put in; only the breaks
    // between blocks come out as paragraph separators, as no block can hold
    // one.
    return document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

bool TextEdit::setScriptText(const QString& text)
{
    setPlainText(text);
    return scriptText() == text;
}

void TextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Made anew for every opening and deleted, with its submenus, when it
    // closes.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    createCommandHelpMenu(menu.get(), this);
    menu->exec(event->globalPos());
}

void TextEdit::insertText()
{
    insertSnippet(this, sender());
}

} // namespace GUI
} // namespace Ramifex
