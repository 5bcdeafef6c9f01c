#include "Ramifex/GUI/TextEdit.h"

#include "Ramifex/GUI/CommandHelpMenu.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

namespace Ramifex {
namespace GUI {

TextEdit::TextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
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
