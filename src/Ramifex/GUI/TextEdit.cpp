#include "Ramifex/GUI/TextEdit.h"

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
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->exec(event->globalPos());
}

} // namespace GUI
} // namespace Ramifex
