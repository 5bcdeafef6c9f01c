/*
 * Drives script building through a real main window and checks what a build leaves behind: log
 * lines, seed box, error marks, viewer objects, raytracer commands, enabled state and keyboard
 * focus. Each test creates its own WindowFixture, so no window state passes from one test to the
 * next. Most go through build(), which opens another tab, fills it and presses F5; tests that must
 * stay in a tab call the window's render() or send the key themselves. The outcome is then read
 * from the fixture's log and from the engine widget, with markedLines() and objectCount() as
 * shared probes.
 */
#include "WindowFixture.h"

#include "VelmoraCore/GLEngine/EngineWidget.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDockWidget>
#include <QMenuBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

using Ramifex::GUI::MainWindow;
using Ramifex::GUI::TextEdit;
using RamifexTest::WindowFixture;

namespace {

// Finds the box by its visible text, so the string here has to match the label in the window
// exactly. The tests use the result without checking for null.
QCheckBox* autoIncrement(MainWindow* window)
{
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->text() == "Auto Increment")
            return box;
    return nullptr;
}

// Opens a new tab holding `script`, the seed box at `seed` and Auto
// Increment as given, and builds it with F5.
void build(WindowFixture& fixture, const QString& script, int seed = 1, bool increment = false)
{
    // Opens a tab on each call, so two calls in one test leave two tabs, and fixture.editor()
    // afterwards means the newer one.
    fixture.window->newFile();
    fixture.editor()->setPlainText(script);
    fixture.window->setSeed(seed);
    // Set in both directions, so a test does not depend on the state the box starts in.
    autoIncrement(fixture.window)->setChecked(increment);
    // Cleared after the set-up and just before the key, so that the log holds lines of this build
    // and none from opening the tab. Tests that count lines or compare the first ones rely on
    // this.
    fixture.log.clear();
    QTest::keyClick(fixture.window, Qt::Key_F5);
}

// The lines of the editor painted with the error background.
QList<int> markedLines(TextEdit* editor)
{
    // The mark is looked for in the formats of each block's layout, not in the character formats
    // of the text. Layout formats are display only, which is why a mark can come and go without
    // the document counting as modified.
    QList<int> lines;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.format.background().color() == QColor(255, 255, 0)) {
                lines << block.blockNumber();
                // One matching range is enough; going on would list a line twice if it had two
                // marked ranges.
                break;
            }
        }
    }
    return lines;
}

int objectCount(MainWindow* window)
{
    return window->getEngine()->getObjects().size();
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table, once for the whole test. The test body then runs again for each row,
// with a new fixture each time.
class TestBuildCommand : public QObject {
    Q_OBJECT
private slots:
    void seed_data();
    void seed();
    void scriptSeedStopsAutoIncrement_data();
    void scriptSeedStopsAutoIncrement();
    void parseErrorMarksItsLine_data();
    void parseErrorMarksItsLine();
    void nextGoodBuildClearsTheMarkInTheBuiltTab();
    void markingLeavesASavedTabSaved();
    void markedLineIsScrolledIntoView_data();
    void markedLineIsScrolledIntoView();
    void otherFailuresWarnAndEmptyTheViewer();
    void raytracerCommandsOfTheLastGoodBuild();
    void variablesDockFollowsSliders();
    void javaScriptTabIsNotBuilt();
    void buildIsNotReentered();
    void lockKeepsOneWidgetUsable();
    void lockingGivesTheFocusBack_data();
    void lockingGivesTheFocusBack();
};

void TestBuildCommand::seed_data()
{
    QTest::addColumn<bool>("increment");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("auto increment") << true << 7 << 8;
    // Both 32767 and 32768 lead to 1, so the wrap starts one step before the top of the seed box,
    // which is 32768: counting up never yields 32768 itself.
    QTest::newRow("wraps after 32767") << true << 32767 << 1;
    QTest::newRow("wraps after 32768") << true << 32768 << 1;
    QTest::newRow("fixed seed") << false << 7 << 7;
}

void TestBuildCommand::seed()
{
    QFETCH(bool, increment);
    QFETCH(int, before);
    QFETCH(int, after);
    WindowFixture fixture;
    build(fixture, "box", before, increment);
    // With the increment on and the box at 7, the log must open with the auto-increment line for
    // 8, then the seed line for 8, then the engine start. With it off, the first of these is
    // absent and the seed stays 7.
    QStringList expected;
    if (increment)
        expected << QString("Auto-incremented random seed: %1").arg(after);
    expected << QString("Random seed: %1").arg(after) << "Started Vexelmont engine...";
    // Compares just the start of the log, in order; what the build logs after the engine start may
    // vary.
    QCOMPARE(fixture.log.infos().mid(0, expected.size()), expected);
    QCOMPARE(fixture.window->getSeed(), after);
    QCOMPARE(autoIncrement(fixture.window)->isChecked(), increment);
    QVERIFY(fixture.log.infos().contains("Setting 0 raytracer commands."));
    QCOMPARE(objectCount(fixture.window), 1);
    // The build locks the window and stops redrawing while it runs; both must be undone once it
    // has ended.
    QVERIFY(fixture.window->isEnabled());
    QVERIFY(!fixture.window->getEngine()->disableRedraw);
}

void TestBuildCommand::scriptSeedStopsAutoIncrement_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("scriptSeed");
    QTest::addColumn<int>("shown");
    QTest::newRow("another seed") << 4 << 42 << 42;
    // The box is at 4 and the increment takes it to 5, the very seed the script sets. The number
    // does not change, yet the increment must still be switched off, so comparing old and new
    // values would not be enough to detect a seed in the script.
    QTest::newRow("the seed the box reaches") << 4 << 5 << 5;
    // The log keeps the script's 40000 while the box can show no more than 32768.
    QTest::newRow("clamped by the box") << 4 << 40000 << 32768;
}

void TestBuildCommand::scriptSeedStopsAutoIncrement()
{
    QFETCH(int, before);
    QFETCH(int, scriptSeed);
    QFETCH(int, shown);
    WindowFixture fixture;
    build(fixture, QString("set seed %1\nbox").arg(scriptSeed), before, true);
    QCOMPARE(fixture.window->getSeed(), shown);
    // Were the increment left on, the next build would move the box away from the seed that the
    // script asked for.
    QVERIFY(!autoIncrement(fixture.window)->isChecked());
    QVERIFY(fixture.log.infos().contains(QString("Builder changed seed to: %1").arg(scriptSeed)));
}

void TestBuildCommand::parseErrorMarksItsLine_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("marked");
    QTest::newRow("first character") << "}\nbox" << 0 << QList<int>{0};
    QTest::newRow("middle line") << "box\n\nrule r {\n  box\n}\n}\nsphere" << 22 << QList<int>{5};
    // The position counts the text as the defines and the random term left
    // it, which is shorter than the script; the line is still the right one.
    QTest::newRow("after defines that shorten lines")
        << "#define LONGNAME 1\n#define OTHERNAME 2\nrule r { { x LONGNAME y OTHERNAME z random[1,2] } box }\nr\n}\n"
        << 78 << QList<int>{4};
    // Each carriage return and line feed pair counts as one character once the text is in the
    // editor: two lines of 4 characters put the brace at 8, not at 10.
    QTest::newRow("carriage returns") << "box\r\nbox\r\n}\r\n" << 8 << QList<int>{2};
    QTest::newRow("end of the text") << "rule r { box" << -1 << QList<int>{0};
    QTest::newRow("end of the text, blank lines after") << "box\nrule r {\n  box\n\n  \n" << -1 << QList<int>{2};
}

void TestBuildCommand::parseErrorMarksItsLine()
{
    QFETCH(QString, script);
    QFETCH(int, position);
    QFETCH(QList<int>, marked);
    WindowFixture fixture;
    // A good build comes first, so that there is an object to remove and a command list to keep
    // when the second build fails.
    build(fixture, "box");
    QCOMPARE(objectCount(fixture.window), 1);
    const auto commands = fixture.window->getEngine()->getRaytracerCommands();

    build(fixture, script);
    const QStringList warnings = fixture.log.warnings();
    QCOMPARE(warnings.size(), 1);
    const QStringList infos = fixture.log.infos();
    // The position has to be the last information line, so a failed build logs nothing of that
    // level after it.
    QCOMPARE(infos.last(), QString("Found at character %1.").arg(position));
    QCOMPARE(markedLines(fixture.editor()), marked);
    // The two results differ on purpose: a failed parse empties the viewer but leaves the
    // raytracer commands of the previous build in place.
    QCOMPARE(objectCount(fixture.window), 0);
    QCOMPARE(fixture.window->getEngine()->getRaytracerCommands(), commands);
    QVERIFY(fixture.window->isEnabled());
    QVERIFY(!fixture.window->getEngine()->disableRedraw);
    // A tab that was never saved still has a name, and stays marked as unsaved after the build.
    QVERIFY(!fixture.window->getTabInfo().last().filename.isEmpty());
    QCOMPARE(fixture.window->getTabInfo().last().unsaved, true);
}

void TestBuildCommand::nextGoodBuildClearsTheMarkInTheBuiltTab()
{
    WindowFixture fixture;
    build(fixture, "}\nbox");
    TextEdit* failed = fixture.editor();
    QCOMPARE(markedLines(failed), QList<int>{0});

    // Another tab builds well: the mark goes from the tab that failed.
    build(fixture, "box");
    QVERIFY(fixture.editor() != failed);
    QCOMPARE(markedLines(failed), QList<int>{});
    QCOMPARE(objectCount(fixture.window), 1);

    // A mark in the tab itself, then removed by its own good build.
    build(fixture, "box\n}");
    QCOMPARE(markedLines(fixture.editor()), QList<int>{1});
    fixture.editor()->setPlainText("box\nsphere");
    // Called directly because build() would open a further tab, and this step is about a tab
    // clearing its own mark.
    fixture.window->render();
    QCOMPARE(markedLines(fixture.editor()), QList<int>{});

    // The script mended above the marked line, which moves within the text
    // and still loses its mark.
    build(fixture, "box\nbox\nbox\n}");
    QTextCursor top(fixture.editor()->document());
    top.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    top.insertText("rule r {");
    // Editing alone does not take the mark away; the next good build does.
    QCOMPARE(markedLines(fixture.editor()), QList<int>{3});
    fixture.log.clear();
    fixture.window->render();
    QVERIFY(fixture.log.warnings().isEmpty());
    QCOMPARE(markedLines(fixture.editor()), QList<int>{});

    // A marked tab closed before the next good build leaves nothing behind.
    build(fixture, "}");
    // The tab has unsaved text, so closeTab() asks first and does not return until that is
    // answered. The answer therefore has to be arranged before the call.
    RamifexTest::DialogAnswerer::clickButton("OK");
    fixture.window->closeTab();
    QApplication::setActiveWindow(fixture.window); // as a window manager does once the question has gone
    build(fixture, "box");
    QCOMPARE(objectCount(fixture.window), 1);
}

// Marking a line and clearing the mark colour it; neither is an edit.
void TestBuildCommand::markingLeavesASavedTabSaved()
{
    WindowFixture fixture;
    fixture.window->loadFile(fixture.write("failing.vxl", "box\n}\n"));
    TextEdit* failing = fixture.editor();
    // Both scripts are loaded from disk rather than typed, so the tabs start without the unsaved
    // marker and anything that sets it must come from marking or clearing.
    QTest::keyClick(failing, Qt::Key_F5);
    QCOMPARE(markedLines(failing), QList<int>{1});
    fixture.window->loadFile(fixture.write("good.vxl", "box\n"));
    QTest::keyClick(fixture.editor(), Qt::Key_F5);
    QCOMPARE(markedLines(failing), QList<int>{});
    for (const MainWindow::TabInfo& tab : fixture.window->getTabInfo())
        QVERIFY2(!tab.unsaved, qPrintable(tab.filename));
    QCOMPARE(fixture.window->windowTitle(), QString("good.vxl - Ramifex"));
}

void TestBuildCommand::markedLineIsScrolledIntoView_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("scrollTo"); // where the editor was scrolled before
    QTest::addColumn<int>("line");
    const QString boxes = QString("box\n").repeated(300);
    QTest::newRow("far below") << boxes + "}\n" + boxes << 0 << 300;
    QTest::newRow("end of the text, far below") << boxes + "rule r {\n" << 0 << 300;
    // A scrollTo of 1 starts at the bottom of the scroll range and 0 at the top, so the view has
    // to move in each row.
    QTest::newRow("far above") << "}\n" + boxes << 1 << 0;
}

void TestBuildCommand::markedLineIsScrolledIntoView()
{
    QFETCH(QString, script);
    QFETCH(int, scrollTo);
    QFETCH(int, line);
    WindowFixture fixture;
    fixture.window->newFile();
    TextEdit* editor = fixture.editor();
    editor->setPlainText(script);
    QScrollBar* bar = editor->verticalScrollBar();
    // Without a range to scroll, the line would be visible from the start and the test would prove
    // nothing.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(scrollTo * bar->maximum());
    fixture.window->render();
    QCOMPARE(markedLines(editor), QList<int>{line});
    const QTextBlock block = editor->document()->findBlockByNumber(line);
    // The layout gives the line's rectangle in document coordinates; taking off the scroll value
    // turns it into viewport coordinates. The whole rectangle must fit, so a line cut off at the
    // edge fails.
    const QRectF shown = editor->document()->documentLayout()->blockBoundingRect(block).translated(0, -bar->value());
    QVERIFY2(QRectF(editor->viewport()->rect()).contains(shown), qPrintable(QString::number(bar->value())));
}

void TestBuildCommand::otherFailuresWarnAndEmptyTheViewer()
{
    WindowFixture fixture;
    build(fixture, "box");
    QCOMPARE(objectCount(fixture.window), 1);
    // The syntax is right but the rule name is unknown. Such an error has no character position,
    // so there is one warning, no "Found at character" line and no mark, while the viewer is still
    // emptied.
    build(fixture, "rule r { undefinedrule }\nr");
    QCOMPARE(fixture.log.warnings().size(), 1);
    QVERIFY(fixture.log.infos().filter("Found at character").isEmpty());
    QCOMPARE(markedLines(fixture.editor()), QList<int>{});
    QCOMPARE(objectCount(fixture.window), 0);
    QVERIFY(fixture.window->isEnabled());
}

void TestBuildCommand::raytracerCommandsOfTheLastGoodBuild()
{
    WindowFixture fixture;
    build(fixture, "set raytracer::samples 4\nset raytracer::shadows [true]\nbox");
    QVERIFY(fixture.log.infos().contains("Setting 2 raytracer commands."));
    // The namespace is dropped from the name and the square brackets from the value: "[true]"
    // arrives as "true".
    const Ramifex::Model::RaytracerCommandList expected{{"samples", "4"}, {"shadows", "true"}};
    QCOMPARE(fixture.window->getEngine()->getRaytracerCommands(), expected);

    // This script sets samples to 8 before its stray brace. Since the build fails, the list must
    // still hold 4, which shows that commands are handed over after a successful build and not
    // while reading.
    build(fixture, "set raytracer::samples 8\n}");
    QCOMPARE(fixture.window->getEngine()->getRaytracerCommands(), expected);

    // A good build without commands replaces the list with an empty one; it does not keep the
    // older entries.
    build(fixture, "box");
    QVERIFY(fixture.log.infos().contains("Setting 0 raytracer commands."));
    QVERIFY(fixture.window->getEngine()->getRaytracerCommands().isEmpty());
}

void TestBuildCommand::variablesDockFollowsSliders()
{
    WindowFixture fixture;
    auto* dock = fixture.window->findChild<QDockWidget*>("editorDockWidget");
    QVERIFY(!dock->isVisible());
    // The range after the value is what turns this define into a slider, and a script with a
    // slider brings up the dock. The next script has none, so the dock goes again.
    build(fixture, "#define size 0.5 (float:0-1)\nrule r { { s size } box }\nr");
    QVERIFY2(fixture.log.warnings().isEmpty(), qPrintable(fixture.log.warnings().join("|")));
    QVERIFY(dock->isVisible());
    build(fixture, "box");
    QVERIFY(!dock->isVisible());
}

void TestBuildCommand::javaScriptTabIsNotBuilt()
{
    WindowFixture fixture;
    build(fixture, "box");
    build(fixture, "#JavaScript\nDebug.Info('hello');", 7, true);
    QCOMPARE(fixture.log.warnings().size(), 1);
    QVERIFY(fixture.log.infos().isEmpty());
    // The increment is on, yet the seed stays at 7 and the object of the earlier build stays in
    // the viewer: the script is turned away before either is touched, unlike a build that fails.
    QCOMPARE(fixture.window->getSeed(), 7);
    QCOMPARE(objectCount(fixture.window), 1);
}

void TestBuildCommand::buildIsNotReentered()
{
    WindowFixture fixture;
    bool calledDuringBuild = false;
    // The builder's progress dialog processes events once a build runs for
    // a while: a Build asked for there reaches the command while it runs.
    QTimer::singleShot(0, fixture.window, [&] {
        // The window is disabled while a build runs, so this records that the timer really fired
        // inside the build. Fired earlier or later, it would leave the flag false and the check
        // below would fail.
        calledDuringBuild = !fixture.window->isEnabled();
        fixture.window->render();
    });
    build(fixture, "set maxobjects 20000\nrule r { { x 1 } r { y 1 } r box }\nr");
    QVERIFY(fixture.log.warnings().isEmpty());
    QVERIFY(calledDuringBuild);
    // One seed line and one completion line show that the inner call did nothing and was not
    // queued to run later either.
    QCOMPARE(fixture.log.infos().filter("Random seed: ").size(), 1);
    QCOMPARE(fixture.log.infos().filter("Build done. ").size(), 1);
    QVERIFY(fixture.window->isEnabled());
}

void TestBuildCommand::lockKeepsOneWidgetUsable()
{
    WindowFixture fixture;
    QWidget* keep = fixture.window->getEngine();
    // This spin box is off before the lock, to check that unlocking brings back what the lock
    // switched off and nothing more.
    QWidget* alreadyOff = fixture.window->findChild<QSpinBox*>();
    alreadyOff->setEnabled(false);
    fixture.window->disableAllExcept(keep);
    // Qt disables the children of a disabled widget, so the kept widget can stay usable only if
    // its whole chain of parents stays enabled.
    for (QWidget* ancestor = keep; ancestor; ancestor = ancestor->parentWidget())
        QVERIFY(ancestor->isEnabled());
    QVERIFY(!fixture.editor()->isEnabled());
    QVERIFY(!autoIncrement(fixture.window)->isEnabled());
    QVERIFY(!fixture.window->menuBar()->isEnabled());

    fixture.window->enableAllWidgets();
    QVERIFY(fixture.editor()->isEnabled());
    QVERIFY(autoIncrement(fixture.window)->isEnabled());
    QVERIFY(!alreadyOff->isEnabled()); // switched off for a reason of its own

    // Unlocking again after a tab went away touches only what is left.
    fixture.window->closeTab();
    fixture.window->enableAllWidgets();
    QVERIFY(fixture.window->getEngine()->isEnabled());
}

void TestBuildCommand::lockingGivesTheFocusBack_data()
{
    QTest::addColumn<QString>("script"); // empty: the lock of a long operation
    QTest::newRow("build") << "box";
    QTest::newRow("build with a parse error") << "}\nbox";
    QTest::newRow("build with a name error") << "rule r { undefinedrule }\nr";
    QTest::newRow("build long enough for its progress dialog")
        << "set maxobjects 20000\nrule r { { x 1 } r { y 1 } r box }\nr";
    QTest::newRow("lock for a long operation") << "";
}

// Whatever the command and however it ends, what the user types next goes
// where it went before.
void TestBuildCommand::lockingGivesTheFocusBack()
{
    QFETCH(QString, script);
    WindowFixture fixture;
    fixture.window->newFile();
    TextEdit* editor = fixture.editor();
    editor->setPlainText(script);
    editor->setFocus();
    QCOMPARE(QApplication::focusWidget(), editor);
    if (script.isEmpty()) {
        // An empty script stands for the lock alone: lock and unlock are called directly, with no
        // build or dialog between them.
        fixture.window->disableAllExcept(fixture.window->getEngine());
        fixture.window->enableAllWidgets();
    } else {
        QTest::keyClick(editor, Qt::Key_F5);
        // Guards against a key press that starts no build, in which case the focus would trivially
        // still be in the editor.
        QVERIFY(fixture.log.infos().contains("Started Vexelmont engine..."));
    }
    // The window is active again, also without a window manager to hand the
    // activation back from the progress dialog, so the next shortcut acts.
    QTRY_COMPARE(QApplication::activeWindow(), fixture.window.data());
    QCOMPARE(QApplication::focusWidget(), editor);
    const int tabs = fixture.window->getTabInfo().size();
    // A shortcut acts only in the active window, so the extra tab shows that activation and focus
    // are both back in working order.
    QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(fixture.window->getTabInfo().size(), tabs + 1);
}

RAMIFEX_WINDOW_TEST_MAIN(TestBuildCommand)

#include "tst_buildcommand.moc"
