/*
 * Checks the command snippets offered by the Edit menu and by the editor's context menu: how they
 * are arranged, what triggering one puts into the text, and whether the transformations with
 * numbers build. Helpers find an entry by its submenu title and its exact text; the tests trigger
 * it and compare the editor's whole text. Most of this runs in a full window from WindowFixture,
 * while the numeric transformations use a bare menu and editor joined by createCommandHelpMenu.
 * There the data function reads its rows from the menu itself, so a snippet added with a number is
 * tested too.
 */
#include "WindowFixture.h"

#include "Ramifex/GUI/CommandHelpMenu.h"
#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/RuleSet.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "support/ActWhen.h"
#include "support/RecordingRenderer.h"
#include "support/ScriptPipeline.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <functional>

using Ramifex::GUI::MainWindow;
using Ramifex::GUI::TextEdit;
using RamifexTest::ActWhen;
using RamifexTest::CapturingLogger;
using RamifexTest::WindowFixture;

namespace {

// In menu order, as both menus are compared with the whole list.
const QStringList submenuTitles{"Rule Modifiers",         "Transformations",    "Set Commands",
                                "Exotic Set Commands",    "Set Colorpool Commands", "Raytracer Commands",
                                "Camera Commands",        "Preprocessor Commands",  "JavaScript Commands"};

// Titles are compared with their "&" mnemonic included. Null when the Edit menu or its entry is
// not found.
QMenu* insertCommandMenu(MainWindow* window)
{
    for (QAction* title : window->menuBar()->actions())
        if (title->text() == "&Edit")
            for (QAction* action : title->menu()->actions())
                if (action->text() == "Insert Command")
                    return action->menu();
    return nullptr;
}

// Both texts must match exactly, including blanks and the remark after "//". Entries without a
// submenu are passed over, since a context menu also holds separators and the editor's own
// actions. Null when nothing matches.
QAction* snippet(QMenu* menu, const QString& submenu, const QString& text)
{
    for (QAction* entry : menu->actions())
        if (entry->menu() && entry->text() == submenu)
            for (QAction* action : entry->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

// The titles of the menu's first entries, separators as "-".
QStringList leadingEntries(QMenu* menu, int count)
{
    // mid() stops at the end of the list, so a count larger than the menu gives all its entries.
    QStringList texts;
    for (QAction* action : menu->actions().mid(0, count))
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// allWidgets also lists hidden widgets and children, so a submenu that outlives its context menu
// is counted as well.
int livingMenus()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<QMenu*>(widget) ? 1 : 0;
    return count;
}

// Opens the editor's context menu and hands it to `use`; the menu is closed
// afterwards. Returns whether a menu opened.
bool withContextMenu(TextEdit* editor, const std::function<void(QMenu*)>& use)
{
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Set up before the event is sent: a menu run with exec() keeps sendEvent from returning until
    // something closes it.
    const ActWhen opened([openMenu] { return openMenu() != nullptr; }, [&] {
        QMenu* menu = openMenu();
        use(menu);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(editor, &event);
    return opened.acted();
}

} // namespace

class TestInsertCommand : public QObject {
    Q_OBJECT
private slots:
    void editMenuHoldsTheNineSubmenus();
    void snippetIsInsertedWithoutItsRemark_data();
    void snippetIsInsertedWithoutItsRemark();
    void withoutTabNothingIsInserted();
    void numericTransformationsBuild_data();
    void numericTransformationsBuild();
    void contextMenuStartsWithTheSnippetsAndLeavesNoMenus();
};

void TestInsertCommand::editMenuHoldsTheNineSubmenus()
{
    WindowFixture fixture;
    QMenu* menu = insertCommandMenu(fixture.window);
    QVERIFY(menu);
    // 99 is more than the menu holds, so this also shows that nothing follows the separator.
    QCOMPARE(leadingEntries(menu, 99), submenuTitles + QStringList{"-"});
    QList<int> sizes;
    for (QAction* entry : menu->actions().mid(0, 9))
        sizes << entry->menu()->actions().size();
    // One size for each title in order: 3 for "Rule Modifiers", 20 for "Transformations", and so
    // on.
    QCOMPARE(sizes, (QList<int>{3, 20, 6, 4, 4, 13, 5, 3, 11}));
    // The texts that are easiest to get wrong: blanks and quotes are kept.
    QVERIFY(snippet(menu, "Transformations", "matrix "));
    QVERIFY(snippet(menu, "Camera Commands", "set rotation  [1 0 0 0 1 0 0 0 1]"));
    QVERIFY(snippet(menu, "JavaScript Commands",
                    R"(Builder.execute('"%JAVAPATH%/java"', '-Xmx1G -server -jar "%SUNFLOW%/sunflow.jar" sunflow.sc )"
                    R"(-nogui -o sunflow.png', true);)"));
    for (QAction* entry : menu->actions().mid(0, 9))
        for (QAction* action : entry->menu()->actions())
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
}

void TestInsertCommand::snippetIsInsertedWithoutItsRemark_data()
{
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("text");
    // Positions in "box sphere": 0 is before "box", 4 is just before "sphere" and 10 is the end.
    // Equal values mean a cursor without a selection.
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QString>("result");
    // The editor holds "box sphere" with the cursor or selection as given.
    QTest::newRow("remark cut, its blank kept") << "Transformations" << "x 1 // translations" << 4 << 4
                                                << "box x 1 sphere";
    QTest::newRow("trailing blank kept") << "Transformations" << "matrix " << 10 << 10 << "box spherematrix ";
    QTest::newRow("no remark") << "Transformations" << "reflect" << 0 << 0 << "reflectbox sphere";
    QTest::newRow("selection replaced") << "Transformations" << "fx // mirror in yz-plane" << 4 << 10 << "box fx ";
    // The selection covers the whole text, so only the snippet remains, cut at "//" with the blank
    // before it kept.
    QTest::newRow("slider define") << "Preprocessor Commands"
                                   << "#define angle 20 (float:0-90) // create slider with default value 20" << 0
                                   << 10 << "#define angle 20 (float:0-90) ";
}

void TestInsertCommand::snippetIsInsertedWithoutItsRemark()
{
    QFETCH(QString, submenu);
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(QString, result);
    WindowFixture fixture;
    fixture.window->newFile();
    fixture.editor()->setPlainText("box sphere");
    QTextCursor cursor = fixture.editor()->textCursor();
    cursor.setPosition(selectFrom);
    cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only once it is set back. The
    // first setPosition moves anchor and cursor together, the second only the cursor.
    fixture.editor()->setTextCursor(cursor);
    QAction* action = snippet(insertCommandMenu(fixture.window), submenu, text);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(fixture.editor()->toPlainText(), result);
}

void TestInsertCommand::withoutTabNothingIsInserted()
{
    WindowFixture fixture;
    fixture.window->closeTab();
    // Drops what was logged up to here, so that the comparison sees only the messages of the
    // trigger.
    fixture.log.clear();
    snippet(insertCommandMenu(fixture.window), "Rule Modifiers", "weight")->trigger();
    QCOMPARE(fixture.log.warnings(), QStringList{"No open tab"});
}

// The snippets of the real menu that carry a number: each must be a
// transformation the language knows, with its arguments.
void TestInsertCommand::numericTransformationsBuild_data()
{
    QTest::addColumn<QString>("entry");
    QMenu menu;
    TextEdit receiver;
    Ramifex::GUI::createCommandHelpMenu(&menu, &receiver);
    int numeric = 0;
    for (QAction* submenu : menu.actions())
        if (submenu->menu() && submenu->text() == "Transformations")
            for (QAction* action : submenu->menu()->actions())
                if (action->text().contains(QRegularExpression("[0-9]"))) {
                    // The row keeps the full menu text with its remark, as snippet() needs it to
                    // find the entry again.
                    QTest::newRow(qPrintable(action->text())) << action->text();
                    ++numeric;
                }
    // Guards against a filter that finds too little: without rows the build test would have
    // nothing to check. Adding or removing a numbered transformation changes this count.
    QCOMPARE(numeric, 13);
}

void TestInsertCommand::numericTransformationsBuild()
{
    QFETCH(QString, entry);
    QMenu menu;
    TextEdit editor;
    Ramifex::GUI::createCommandHelpMenu(&menu, &editor);
    editor.setPlainText("{ ");
    editor.moveCursor(QTextCursor::End);
    // The insertion leaves the cursor behind the snippet, so the closing part lands after it: "x 1
    // // translations" gives "{ x 1 } box".
    snippet(&menu, "Transformations", entry)->trigger();
    editor.insertPlainText("} box");
    const QString script = editor.toPlainText();

    CapturingLogger log;
    RamifexTest::RecordingRenderer renderer;
    try {
        auto ruleSet = RamifexTest::parseScript(script, 1);
        Ramifex::Model::Builder builder(&renderer, ruleSet.get(), false);
        builder.build();
    } catch (const VelmoraCore::Exceptions::Exception& e) {
        QFAIL(qPrintable(script + ": " + e.getMessage()));
    }
    // One block without a repeat count before one box must draw exactly one object.
    QCOMPARE(renderer.drawLines().size(), 1);
}

void TestInsertCommand::contextMenuStartsWithTheSnippetsAndLeavesNoMenus()
{
    WindowFixture fixture;
    fixture.window->newFile();
    TextEdit* editor = fixture.editor();
    editor->setPlainText("box");
    editor->moveCursor(QTextCursor::End);
    // Counted once the window and its tab exist, so that their own menus belong to the baseline.
    const int menusBefore = livingMenus();
    for (int opening = 0; opening < 5; ++opening) {
        const bool opened = withContextMenu(editor, [&](QMenu* menu) {
            // A failed check here returns only from the lambda; the failure is recorded, and
            // withContextMenu still closes the menu.
            QCOMPARE(leadingEntries(menu, 10), submenuTitles + QStringList{"-"});
            // The editor's own entries follow.
            QVERIFY(menu->actions().size() > 10);
            QAction* action = snippet(menu, "Set Commands", "set maxsize 10 // maximum object size");
            QVERIFY(action);
            action->trigger();
        });
        QVERIFY(opened);
        // Compared after each opening, so even a single menu left behind shows at once.
        QCOMPARE(livingMenus(), menusBefore);
    }
    // Each insertion leaves the cursor at the end, so the five snippets follow "box" in a row,
    // each with its trailing blank.
    QCOMPARE(editor->toPlainText(), QString("box") + QString("set maxsize 10 ").repeated(5));
}

RAMIFEX_WINDOW_TEST_MAIN(TestInsertCommand)
#include "tst_insertcommand.moc"
