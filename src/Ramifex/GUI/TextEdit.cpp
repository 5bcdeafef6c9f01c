#include "Ramifex/GUI/TextEdit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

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

bool TextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // Dropped files go on to the main window, which opens each in a tab,
    // instead of their addresses being typed into the script.
    if (source->hasUrls())
        return false;
    return source->hasText();
}

void TextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText())
        insertPlainText(source->text());
}

} // namespace GUI
} // namespace Ramifex
