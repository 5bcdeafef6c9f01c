#pragma once

class QMenu;
class QObject;
class QTextEdit;
class QWidget;

namespace Ramifex {
namespace GUI {

// Puts the language's common commands, as nine submenus of snippets, in
// front of the first entry of `menu`, followed by a separator. Each snippet
// triggers the insertText() slot of `receiver`; the submenus belong to
// `menu` and go with it.
void createCommandHelpMenu(QMenu* menu, QWidget* receiver);

// Inserts the snippet of the action `sender` at the editor's cursor, over
// the selection: its text without the "//" remark, nothing added, so the
// blank in front of a remark stays.
void insertSnippet(QTextEdit* editor, const QObject* sender);

} // namespace GUI
} // namespace Ramifex
