/*
 * Exercises the main window as a user would, through menus, tabs, files, keys, drops and closing,
 * and checks titles, log lines, saved bytes and stored settings. Each test creates its own
 * WindowFixture, while init() empties the settings beforehand, as recent files and geometry would
 * otherwise carry over. Small helpers turn tab bars and menus into lists of text, so that a whole
 * state is compared at once. Where a command opens a modal dialog, a DialogAnswerer is set up
 * before the command, because the call does not return until the dialog is answered.
 */
#include "WindowFixture.h"
#include "support/EndingPipe.h"
#include "support/FileSizeLimit.h"

#include "VelmoraCore/GLEngine/EngineWidget.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

#include <memory>

using Ramifex::GUI::MainWindow;
using RamifexTest::DialogAnswerer;
using RamifexTest::EndingPipe;
using RamifexTest::FileSizeLimit;
using RamifexTest::WindowFixture;
using VelmoraCore::Logging::InfoLevel;
using VelmoraCore::Logging::WarningLevel;

namespace {

QTabBar* tabBarOf(MainWindow* window)
{
    // Searches the direct children of the central widget only, so a tab bar nested deeper, inside
    // some other widget, is not picked up by mistake.
    return window->centralWidget()->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// The titles come back in tab order and include the trailing star of an unsaved tab, so one
// comparison covers names, order and saved state.
QStringList tabTitles(MainWindow* window)
{
    QStringList titles;
    QTabBar* bar = tabBarOf(window);
    for (int i = 0; i < bar->count(); ++i)
        titles << bar->tabText(i);
    return titles;
}

// The title is compared with its ampersand, as in "&File", since that is how the action stores the
// shortcut letter. Gives null if no menu has the title.
QMenu* menuTitled(MainWindow* window, const QString& title)
{
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// A menu's entries as text: separators as "-", disabled entries in
// brackets, hidden entries left out.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        // The brackets are added outside the text, so a disabled "Save" reads "[Save]"; a disabled
        // separator would read "[-]".
        QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
        texts << (action->isEnabled() ? text : "[" + text + "]");
    }
    return texts;
}

// Returns the first action with exactly this text, ampersand included. Unlike entries(), it also
// finds hidden and disabled ones, and it does not look into submenus.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QListWidget* logList(MainWindow* window)
{
    // The log dock is looked up by its object name; the variables dock has a name of its own,
    // "editorDockWidget".
    return window->findChild<QDockWidget*>("dockWidget")->findChild<QListWidget*>();
}

// A click through the window as the display delivers it, which is where a
// press gives the focus to the widget under it or to the nearest ancestor
// that takes it.
void click(QWidget* widget, QPoint at)
{
    // The event goes to the top-level window at the translated point, and Qt then finds the widget
    // there. A click sent straight to the widget would skip that delivery and with it the change
    // of focus that these tests are about.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(window, at));
}

// Types as the keyboard does: to the widget that has the focus.
bool type(const QString& text)
{
    // Returns false rather than typing nowhere, so a lost focus fails at the call and not later as
    // missing text.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    QTest::keyClicks(focus, text);
    return true;
}

// Opens the menu bar's menu of this title with a click.
QMenu* openMenu(MainWindow* window, const QString& title)
{
    QMenu* menu = menuTitled(window, title);
    click(window->menuBar(), window->menuBar()->actionGeometry(menu->menuAction()).center());
    // The click only starts the opening, so this waits until the menu is the active popup. It
    // returns null if that does not happen in time.
    return QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }) ? menu : nullptr;
}

QStringList recentFiles()
{
    // Reads the stored list through a QSettings object of its own, so the tests see what the
    // window saved and not what it holds in memory.
    return QSettings().value("recentFileList").toStringList();
}

QStringList repeated(int count, const QString& text)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

QString settingsFile()
{
    return QSettings().fileName();
}

} // namespace

// Qt Test runs these slots as tests, each with one run per row of the matching _data slot. The
// exception is init(), which it calls before every test run, rows included.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();

    void menus_data();
    void menus();
    void examplesMenuListsFoldersThenScripts();
    void examplesMenuWithoutExamplesDirectory();
    void welcomeLinesAndLogColours();

    void newTabsAreNamedUniquely();
    void newAndOpenedTabsTakeTheKeyboard();
    void keysStayWithTheEditorAfterAClickOnTheWindow_data();
    void keysStayWithTheEditorAfterAClickOnTheWindow();
    void editingSavingAndUndoMoveTheMarker();
    void openAsksForAFile();
    void saveAsNamesTheTabAndSaveWritesWithoutAsking();
    void scriptsComeBackExactlyAsWritten_data();
    void scriptsComeBackExactlyAsWritten();
    void failedSaveKeepsTheMarkerAndTheOldFile_data();
    void failedSaveKeepsTheMarkerAndTheOldFile();
    void unreadableFileOpensAnUnsavedTab_data();
    void unreadableFileOpensAnUnsavedTab();
    void closingAnUnsavedTabAsks_data();
    void closingAnUnsavedTabAsks();
    void commandsWithoutTabWarn();
    void pasteIsPlainText();

    void recentFilesKeepFiveAbsolutePaths();
    void geometryIsReadAndStoredOnClose_data();
    void geometryIsReadAndStoredOnClose();
    void closingWithUnsavedTabsCanBeCancelled();

    void fullScreenTogglesBothWays_data();
    void fullScreenTogglesBothWays();
    void autoRepeatedReleasesAreIgnored();
    void releaseActsOnlyAfterAPressOnTheWindow_data();
    void releaseActsOnlyAfterAPressOnTheWindow();
    void buildKeyActsOnceInBothModes_data();
    void buildKeyActsOnceInBothModes();
    void statusBarShowsCursorPosition();
    void droppedLocalFilesOpenInOrder_data();
    void droppedLocalFilesOpenInOrder();
    void dropWithoutUrlsIsRefused();
    void webLinksOpenInTheBrowser();
    void viewSwitchesReachTheViewer();
};

void TestMainWindow::init()
{
    // The window reads its settings while it is being created, so they must be emptied before the
    // test makes its fixture. A test that wants stored values, such as the geometry test, writes
    // them after this point.
    QSettings().clear();
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("expected");
    // The entry "&1 Default.vxl" is there because the start-up script counts as a recent file as
    // soon as it is loaded. The unused places for recent files are hidden, and entries() leaves
    // them out.
    QTest::newRow("File") << "&File"
                          << QStringList{"&New", "&Open...", "&Save", "Save &As...", "-", "&1 Default.vxl", "-",
                                         "&Close Tab", "E&xit Application"};
    QTest::newRow("Edit") << "&Edit"
                          << QStringList{"Cu&t", "&Copy", "&Paste", "-",
                                         "&Copy Camera Settings to VexelScript Window", "Insert Command"};
    QTest::newRow("Render") << "&Render"
                            << QStringList{"&Build System", "-", "&Raytrace (in Window)", "&Raytrace (Final)", "-",
                                           "F&ullscreen", "Reset View", "-", "Fast Rotate", "Show Coordinate System",
                                           "Show 3D Object Information"};
    QTest::newRow("Export") << "&Export"
                            << QStringList{"&Template Export...", "Obj Export...", "&Save as Bitmap..."};
    QTest::newRow("Windows") << "Windows"
                             << QStringList{"Log", "Variables", "-", "File Toolbar", "Edit Toolbar", "Random Toolbar",
                                            "Render Toolbar"};
    QTest::newRow("Help") << "&Help"
                          << QStringList{"&About", "-", "&Project Homepage (web link)",
                                         "&Ramifex Reference (web link)", "&Pictavo Ramifex Group (web link)"};
}

void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, expected);
    WindowFixture fixture;
    QStringList titles;
    for (QAction* action : fixture.window->menuBar()->actions())
        titles << action->text();
    // The extra parentheses keep the commas of the braced list from being read by the macro as
    // further arguments.
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Render", "&Export", "&Examples", "Windows", "&Help"}));
    QMenu* found = menuTitled(fixture.window, menu);
    QVERIFY(found);
    QCOMPARE(entries(found), expected);
}

void TestMainWindow::examplesMenuListsFoldersThenScripts()
{
    WindowFixture fixture;
    QMenu* examples = menuTitled(fixture.window, "&Examples");
    // Folders come before scripts, and the scripts are sorted without regard to case: "A", "b",
    // "Default". Sorting by character code would put "b" last.
    QCOMPARE(entries(examples), (QStringList{"Zoo", "A.vxl", "b.vxl", "Default.vxl"}));
    QMenu* zoo = entry(examples, "Zoo")->menu();
    QVERIFY(zoo);
    QCOMPARE(entries(zoo), QStringList{"c.vxl"});

    // Triggering the entry in the submenu opens the script in another tab and puts its full path
    // at the head of the recent files.
    entry(zoo, "c.vxl")->trigger();
    QCOMPARE(tabTitles(fixture.window), (QStringList{"Default.vxl", "c.vxl"}));
    QCOMPARE(fixture.editor()->toPlainText(), QString("dot"));
    QCOMPARE(recentFiles().first(), fixture.path("Examples/Zoo/c.vxl"));
}

void TestMainWindow::examplesMenuWithoutExamplesDirectory()
{
    // Passing false gives a fixture without the examples folder.
    WindowFixture fixture(false);
    QMenu* examples = menuTitled(fixture.window, "&Examples");
    // The outer brackets come from entries() and mean that the entry is disabled; the pair around
    // "not found" belongs to the entry's own text.
    QCOMPARE(entries(examples), QStringList{"[Unable to locate: " + fixture.path("[not found]") + "]"});
    QVERIFY(fixture.log.contains(WarningLevel, "Could not locate directory in: "));
    // The start-up script is missing too: the tab says so and counts as unsaved.
    QCOMPARE(tabTitles(fixture.window), QStringList{"Default.vxl*"});
    // The reason for the failed load is put into the editor as text, which also explains the star:
    // that text exists in no file.
    QVERIFY(fixture.editor()->toPlainText().startsWith("Cannot read file "));
}

void TestMainWindow::welcomeLinesAndLogColours()
{
    WindowFixture fixture;
    QListWidget* list = logList(fixture.window);
    const QStringList welcome{
        "Welcome to Ramifex version 1.5.0 (\"Marrowby\"). A Velmora Project.",
        "",
        "Zoom by pressing both mouse buttons, holding SHIFT+left mouse button, or using scroll wheel. Translate "
        "using right mouse button. Hold 'ALT' for fast rotate (quick draw mode).",
        "Press 'Reset View' if you get lost in the 3D view.",
        "Use the context menu in the text edit area to get a list of common commands.",
        "",
        "Please report bugs and feature requests at the Kelderwick forums (weblink at the Help Menu). Enjoy.",
    };
    // The seven welcome lines take rows 0 to 6, blank ones included, so the load message of the
    // start-up script is expected at row 7.
    for (int i = 0; i < welcome.size(); ++i)
        QCOMPARE(list->item(i)->text(), welcome[i]);
    // The start-up script is logged after the welcome.
    QCOMPARE(list->item(7)->text(), "Loading file: " + fixture.path("Examples/Default.vxl"));
    QCOMPARE(list->item(0)->background().color(), QColor(255, 255, 255));

    // A warning brings a closed Log dock back, in its own colour.
    QDockWidget* dock = fixture.window->findChild<QDockWidget*>("dockWidget");
    dock->close();
    // The only tab is closed first so that save() has nothing to work on. That is a simple way to
    // get a warning, and the tab has no changes, so closing it asks nothing.
    fixture.window->closeTab();
    fixture.window->save();
    // An information line would not prove this: the dock was closed by hand just before, and the
    // warning must bring it back into view.
    QVERIFY(dock->isVisible());
    QCOMPARE(list->item(list->count() - 1)->text(), QString("No open tab"));
    QCOMPARE(list->item(list->count() - 1)->background().color(), QColor(255, 243, 73));
}

void TestMainWindow::newTabsAreNamedUniquely()
{
    WindowFixture fixture;
    fixture.log.clear();
    for (int i = 0; i < 3; ++i)
        fixture.window->newFile();
    // The first free name is used: "Unnamed", then the same with 1, then with 2. The star is there
    // from the start, since none of these has been saved.
    QCOMPARE(tabTitles(fixture.window), (QStringList{"Default.vxl", "Unnamed*", "Unnamed 1*", "Unnamed 2*"}));
    // Counts whole lines that read exactly "equal", one for each new tab; a longer line containing
    // the word would not count.
    QCOMPARE(fixture.log.infos().count("equal"), 3);
    QCOMPARE(fixture.editor()->toPlainText(), QString("// Write VexelScript code here...\n"));
    QCOMPARE(fixture.window->windowTitle(), QString("Unnamed 2* - Ramifex"));

    DialogAnswerer* answer = DialogAnswerer::clickButton("OK");
    // Index 2 is "Unnamed 1*", with "Default.vxl" at 0 and "Unnamed*" at 1.
    fixture.window->closeTab(2);
    QVERIFY(answer->answered());
    fixture.window->newFile();
    // The name that became free is used again, but the tab goes to the end, so the numbers no
    // longer follow the tab order.
    QCOMPARE(tabTitles(fixture.window), (QStringList{"Default.vxl", "Unnamed*", "Unnamed 2*", "Unnamed 1*"}));
}

// What the user types after opening a tab goes into it, also when the
// keyboard was elsewhere or the closed tab's editor had it.
void TestMainWindow::newAndOpenedTabsTakeTheKeyboard()
{
    WindowFixture fixture;
    // Closing the sole tab takes away the editor that had the focus, and the viewer is then given
    // it, so the new tab has to claim the keyboard for itself.
    fixture.window->closeTab();
    fixture.window->getEngine()->setFocus();
    fixture.window->newFile();
    QTRY_COMPARE(QApplication::focusWidget(), fixture.editor());
    // Sent to whichever widget has the focus, not to the editor by name, so the text arrives only
    // if the focus really moved. It lands at the start because the cursor of a new tab is there.
    QTest::keyClicks(QApplication::focusWidget(), "box");
    QVERIFY(fixture.editor()->toPlainText().startsWith("box"));

    fixture.window->getEngine()->setFocus();
    fixture.window->loadFile(fixture.path("Examples/b.vxl"));
    QTRY_COMPARE(QApplication::focusWidget(), fixture.editor());
}

void TestMainWindow::keysStayWithTheEditorAfterAClickOnTheWindow_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::newRow("menu, left with Escape twice") << "menu";
    QTest::newRow("menu entry that locks the window") << "render";
    QTest::newRow("toolbar's background") << "toolbar";
    QTest::newRow("toolbar button") << "button";
}

// The window takes the focus from a click on a part that takes no keys (the
// menu bar, a toolbar); what the user types next belongs in the script.
void TestMainWindow::keysStayWithTheEditorAfterAClickOnTheWindow()
{
    QFETCH(QString, clicked);
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    // The editor is emptied and "ab" typed before the click. If "cd" then follows, both the focus
    // and the cursor position have survived it.
    fixture.editor()->clear();
    fixture.editor()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), fixture.editor());
    QVERIFY(type("ab"));

    if (clicked == "menu") {
        QVERIFY(openMenu(window, "&File"));
        // The first Escape closes the menu, the second leaves the menu bar.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // Goes to the focus widget because after the menu has closed the menu bar may still hold
        // the keyboard, and this second key has to reach it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (clicked == "render") {
        QMenu* render = openMenu(window, "&Render");
        QVERIFY(render);
        click(render, render->actionGeometry(entry(render, "&Raytrace (in Window)")).center());
        // Waits for the image, as the command locks the window while it works; focus that is not
        // handed back after the lock would show in the typing below.
        QTRY_VERIFY(window->getEngine()->isShowingImage());
    } else {
        QToolBar* bar = nullptr;
        for (QToolBar* each : window->findChildren<QToolBar*>())
            if (each->windowTitle() == "Edit Toolbar")
                bar = each;
        QVERIFY(bar);
        if (clicked == "toolbar")
            click(bar, QPoint(bar->layout()->contentsMargins().left()
                                  + bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent) / 2,
                              bar->height() / 2));
        else
            click(bar->widgetForAction(entry(menuTitled(window, "&Edit"), "&Copy")), QPoint(2, 2));
    }
    // Typing may start only when no lock and no popup is left, or the keys would go elsewhere for
    // a reason this test is not about.
    QTRY_VERIFY(!window->isLocked() && !QApplication::activePopupWidget());
    QVERIFY(type("cd"));
    QCOMPARE(fixture.editor()->toPlainText(), QString("abcd"));
}

void TestMainWindow::editingSavingAndUndoMoveTheMarker()
{
    WindowFixture fixture;
    const QString file = fixture.path("Examples/Default.vxl");
    QCOMPARE(tabTitles(fixture.window), QStringList{"Default.vxl"});
    QCOMPARE(fixture.window->windowTitle(), QString("Default.vxl - Ramifex"));

    // The file ends with a line break after "box", so moving to the end puts "sphere" on a line of
    // its own, as the saved bytes below show.
    fixture.editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(fixture.editor(), "sphere");
    QCOMPARE(tabTitles(fixture.window), QStringList{"Default.vxl*"});
    QCOMPARE(fixture.window->windowTitle(), QString("Default.vxl* - Ramifex"));

    QTest::keyClick(fixture.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(tabTitles(fixture.window), QStringList{"Default.vxl"});
    QCOMPARE(WindowFixture::read(file), QByteArray("// default\nbox\nsphere"));
    QCOMPARE(fixture.window->statusBar()->currentMessage(), QString("File saved"));

    // The star compares the text with the last save, not with the state at opening: undo goes back
    // to the older text, which now differs from the file.
    fixture.editor()->undo();
    QCOMPARE(tabTitles(fixture.window), QStringList{"Default.vxl*"});
}

void TestMainWindow::openAsksForAFile()
{
    WindowFixture fixture;
    const QString file = fixture.write("chosen.vxl", "sphere");
    // Set up before the key press, because Ctrl+O opens a modal dialog and the key click does not
    // return until it is closed.
    DialogAnswerer* answer = DialogAnswerer::chooseFile(file);
    QTest::keyClick(fixture.window, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answer->answered());
    QCOMPARE(tabTitles(fixture.window), (QStringList{"Default.vxl", "chosen.vxl"}));
    QCOMPARE(fixture.editor()->toPlainText(), QString("sphere"));
    QVERIFY(fixture.log.infos().contains("Loading file: " + file));

    // Only actions carry a file to open.
    fixture.log.clear();
    // Called by name and not through an action, so the slot has no sender to take a file name
    // from. It must warn and open nothing.
    QVERIFY(QMetaObject::invokeMethod(fixture.window, "openFile"));
    QCOMPARE(fixture.log.warnings(), QStringList{"No data!"});
    QCOMPARE(tabTitles(fixture.window).size(), 2);
}

void TestMainWindow::saveAsNamesTheTabAndSaveWritesWithoutAsking()
{
    WindowFixture fixture;
    fixture.window->newFile();
    const QString file = fixture.path("saved/first.vxl");
    QDir().mkpath(fixture.path("saved"));
    DialogAnswerer* answer = DialogAnswerer::chooseFile(file);
    // The tab was never saved, so save() has to ask for a name as saveAs() would. From then on the
    // tab knows its file and save() writes straight to it.
    QVERIFY(fixture.window->save());
    QVERIFY(answer->answered());
    QCOMPARE(tabTitles(fixture.window).last(), QString("first.vxl"));
    QCOMPARE(fixture.window->getTabInfo().last().filename, file);
    QCOMPARE(WindowFixture::read(file), QByteArray("// Write VexelScript code here...\n"));
    QCOMPARE(recentFiles().first(), file);

    fixture.editor()->setPlainText("box");
    QVERIFY(fixture.window->save()); // no dialog: a dialog would time out the save
    QCOMPARE(WindowFixture::read(file), QByteArray("box"));

    // A cancelled Save As leaves everything as it was.
    fixture.editor()->setPlainText("sphere");
    // Rejecting the dialog is what pressing Cancel does. saveAs() must return false, and the star
    // from the edit above has to stay.
    DialogAnswerer* cancel = new DialogAnswerer([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QVERIFY(!fixture.window->saveAs());
    QVERIFY(cancel->answered());
    QCOMPARE(tabTitles(fixture.window).last(), QString("first.vxl*"));
    QCOMPARE(WindowFixture::read(file), QByteArray("box"));
}

void TestMainWindow::scriptsComeBackExactlyAsWritten_data()
{
    QTest::addColumn<QString>("script");
    // The editor can also show rich text, so a script that looks like HTML would lose its tags if
    // the loader let Qt guess the format.
    QTest::newRow("looks like HTML") << QString("<html><body><b>box</b> &amp; <i>sphere</i></body></html>");
    // Written and compared as UTF-8 bytes, so an encoding that depends on the system would show up
    // here.
    QTest::newRow("non-ASCII") << QString::fromUtf8("// Würfel, ёлка, 立方体 ✓\nrule r { box }");
    QTest::newRow("tabs and blank lines") << QString("rule r {\n\tbox\n\n\tr\n}\n");
}

void TestMainWindow::scriptsComeBackExactlyAsWritten()
{
    QFETCH(QString, script);
    WindowFixture fixture;
    const QString file = fixture.write("script.vxl", script.toUtf8());
    fixture.window->loadFile(file);
    QCOMPARE(fixture.editor()->toPlainText(), script);
    QCOMPARE(tabTitles(fixture.window).last(), QString("script.vxl"));

    const QString copy = fixture.path("copy.vxl");
    QVERIFY(fixture.window->saveFile(copy));
    // Compares bytes rather than text, which would also reveal an added line break at the end, a
    // byte order mark or converted line ends.
    QCOMPARE(WindowFixture::read(copy), script.toUtf8());
}

void TestMainWindow::failedSaveKeepsTheMarkerAndTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    // The system's reason that the box names.
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder missing") << "missing" << "No such file or directory";
    QTest::newRow("folder read-only, old file inside") << "read-only" << "Permission denied";
    QTest::newRow("disk full part of the way, old file kept") << "full" << "File too large";
}

void TestMainWindow::failedSaveKeepsTheMarkerAndTheOldFile()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    WindowFixture fixture;
    // Neither folder in this path exists. In the other two rows the target exists with "old text"
    // in it, so that damage to it can be seen.
    QString target = fixture.path("missing/folder/out.vxl");
    if (failure != "missing")
        target = fixture.write("old/out.vxl", "old text");
    if (failure == "read-only") {
        // Taking write permission from the folder, not from the file, stops new files from being
        // made there while the old one stays readable.
        QFile::setPermissions(fixture.path("old"), QFile::ReadOwner | QFile::ExeOwner);
        // A user such as root can write in spite of the permissions; the save would then succeed,
        // so the row is skipped.
        if (QFileInfo(fixture.path("old")).isWritable())
            QSKIP("file permissions do not bind this user");
    }
    fixture.window->newFile();
    // Far beyond the size limit below, which the first write fills.
    fixture.editor()->setPlainText(QString(200 * 1024, 'x'));
    fixture.window->statusBar()->clearMessage();
    DialogAnswerer* answer = DialogAnswerer::clickButton("OK");
    {
        // The limit lives in a block of its own and ends right after the save, so the later steps
        // can write files again. In the other rows the pointer is null and no limit is set.
        std::unique_ptr<FileSizeLimit> limit(failure == "full" ? new FileSizeLimit(64 * 1024) : nullptr);
        QVERIFY(!fixture.window->saveFile(target));
    }
    QVERIFY(answer->answered());
    QCOMPARE(answer->dialogText(), "Cannot write file " + target + ":\n" + reason + ".");
    // The tab keeps its old name and star, and hasBeenSavedOnce stays false, so a failed save is
    // not taken for a first one.
    QCOMPARE(tabTitles(fixture.window).last(), QString("Unnamed*"));
    QVERIFY(!fixture.window->getTabInfo().last().hasBeenSavedOnce);
    QVERIFY(fixture.window->statusBar()->currentMessage().isEmpty());
    if (failure != "missing") {
        // Gives the folder its write permission back, without which its files could not be deleted
        // afterwards.
        QFile::setPermissions(fixture.path("old"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(WindowFixture::read(target), QByteArray("old text"));
        // The old file must be the only one left, so a save that goes through a temporary file has
        // to remove it on failure.
        QCOMPARE(QDir(fixture.path("old")).entryList(QDir::Files), QStringList{"out.vxl"});
    }
    QVERIFY(!recentFiles().contains(target));
}

// Only a regular file, links followed, is read: opening anything else could
// wait for ever (a named pipe) or never end (a device).
void TestMainWindow::unreadableFileOpensAnUnsavedTab_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "gone.vxl" << "No such file or directory";
    QTest::newRow("named pipe") << "pipe.vxl" << "not a regular file";
    QTest::newRow("link to a named pipe") << "link.vxl" << "not a regular file";
    QTest::newRow("folder") << "folder.vxl" << "not a regular file";
}

void TestMainWindow::unreadableFileOpensAnUnsavedTab()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    WindowFixture fixture;
    // Pipe, link and folder are made for each row, though a row opens just one of them; "gone.vxl"
    // is never created. The pipe comes before the link that points to it.
    const EndingPipe pipe(fixture.path("pipe.vxl"));
    QVERIFY(pipe.ok());
    QVERIFY(QFile::link(fixture.path("pipe.vxl"), fixture.path("link.vxl")));
    QVERIFY(QDir().mkpath(fixture.path("folder.vxl")));
    const QString file = fixture.path(name);
    fixture.window->loadFile(file);
    QCOMPARE(tabTitles(fixture.window).last(), name + "*");
    QCOMPARE(fixture.editor()->toPlainText(), "Cannot read file " + file + ":\n" + reason + ".");
    // A file that could not be read must not take one of the few places in the recent list.
    QVERIFY(!recentFiles().contains(file));
}

void TestMainWindow::closingAnUnsavedTabAsks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("tabsAfter");
    QTest::newRow("Cancel keeps it") << "Cancel" << QStringList{"Default.vxl", "Default.vxl*"};
    QTest::newRow("OK closes it") << "OK" << QStringList{"Default.vxl"};
}

void TestMainWindow::closingAnUnsavedTabAsks()
{
    QFETCH(QString, button);
    QFETCH(QStringList, tabsAfter);
    WindowFixture fixture;
    const QString file = fixture.path("Examples/Default.vxl");
    const QByteArray before = WindowFixture::read(file);
    // The start-up script is opened a second time, which gives a second tab on the same file and
    // does not switch to the first. Only the second is edited, so only it gets the star.
    fixture.window->loadFile(file);
    QTest::keyClicks(fixture.editor(), "box ");
    DialogAnswerer* answer = DialogAnswerer::clickButton(button);
    QTest::keyClick(fixture.window, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(answer->answered());
    QCOMPARE(answer->dialogText(), QString("Close this tab without saving changes?"));
    QCOMPARE(tabTitles(fixture.window), tabsAfter);
    // Whichever button is pressed, the file is unchanged: OK drops the edit, it does not save it.
    QCOMPARE(WindowFixture::read(file), before);
}

void TestMainWindow::commandsWithoutTabWarn()
{
    WindowFixture fixture;
    // The start-up tab has no changes, so it closes without a question and leaves the window with
    // no tab at all.
    fixture.window->closeTab();
    QCOMPARE(tabTitles(fixture.window), QStringList());
    QVERIFY(!fixture.window->getTextEdit());
    fixture.log.clear();
    fixture.window->closeTab();
    fixture.window->cut();
    fixture.window->copy();
    fixture.window->paste();
    QVERIFY(!fixture.window->save());
    QVERIFY(!fixture.window->saveAs());
    QVERIFY(!fixture.window->saveFile(fixture.path("x.vxl")));
    fixture.window->render();
    // Eight commands, eight identical warnings: close, cut, copy, paste, save, save as, save to a
    // file, and build. A command added above needs the count raised.
    QCOMPARE(fixture.log.warnings(), repeated(8, "No open tab"));
    QVERIFY(!QFile::exists(fixture.path("x.vxl")));
}

void TestMainWindow::pasteIsPlainText()
{
    WindowFixture fixture;
    fixture.window->newFile();
    fixture.editor()->clear();
    // Not deleted here, because the clipboard takes ownership of the object in setMimeData().
    auto* data = new QMimeData;
    data->setHtml("<b>box</b>");
    data->setText("box");
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(fixture.window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fixture.editor()->toPlainText(), QString("box"));
    // The text alone would be the same with formatting pasted along; the HTML of the document
    // shows whether the bold type came with it.
    QVERIFY(!fixture.editor()->toHtml().contains("font-weight:600"));
}

void TestMainWindow::recentFilesKeepFiveAbsolutePaths()
{
    WindowFixture fixture;
    const QString a = fixture.write("a.vxl", "box");
    const QString b = fixture.write("b.vxl", "box");
    fixture.window->loadFile(a);
    fixture.window->loadFile(b);
    // Relative to the current folder, stored absolute.
    fixture.window->loadFile("a.vxl");
    QCOMPARE(recentFiles().mid(0, 3), (QStringList{a, b, fixture.path("Examples/Default.vxl")}));

    QStringList six;
    for (int i = 1; i <= 6; ++i)
        six << fixture.write(QString("f%1.vxl").arg(i), "box");
    for (const QString& file : six)
        fixture.window->loadFile(file);
    // Newest first and five at most: f6 to f2 remain, and f1 and the older entries have dropped
    // out.
    QCOMPARE(recentFiles(), (QStringList{six[5], six[4], six[3], six[2], six[1]}));

    QMenu* file = menuTitled(fixture.window, "&File");
    const QStringList menu = entries(file);
    // Five entries come before the recent files in this menu, New, Open, Save, Save As and a
    // separator, hence the start at index 5.
    QCOMPARE(menu.mid(5, 5), (QStringList{"&1 f6.vxl", "&2 f5.vxl", "&3 f4.vxl", "&4 f3.vxl", "&5 f2.vxl"}));

    // The entry opens the file it names, whatever the current folder is.
    QDir::setCurrent(QDir::rootPath());
    entry(file, "&5 f2.vxl")->trigger();
    QCOMPARE(fixture.window->getTabInfo().last().filename, six[1]);
    QVERIFY(!fixture.window->getTabInfo().last().unsaved);
}

void TestMainWindow::geometryIsReadAndStoredOnClose_data()
{
    QTest::addColumn<bool>("unsavedTab");
    QTest::newRow("all saved") << false;
    QTest::newRow("unsaved, answered OK") << true;
}

void TestMainWindow::geometryIsReadAndStoredOnClose()
{
    QFETCH(bool, unsavedTab);
    {
        // In a block so that the object is gone, and its values written, before the window that
        // should read them is made.
        QSettings settings;
        settings.setValue("pos", QPoint(120, 90));
        settings.setValue("size", QSize(900, 700));
    }
    WindowFixture fixture;
    QCOMPARE(fixture.window->size(), QSize(900, 700));

    // A size other than the stored 900 by 700, so the value found at the end must have been
    // written on close.
    fixture.window->resize(800, 600);
    if (unsavedTab)
        fixture.window->newFile();
    // An answerer is set up for the row with an unsaved tab alone; with everything saved, close()
    // must not ask.
    DialogAnswerer* answer = unsavedTab ? DialogAnswerer::clickButton("OK") : nullptr;
    QVERIFY(fixture.window->close());
    if (answer) {
        QVERIFY(answer->answered());
        QCOMPARE(answer->dialogText(), QString("There are tabs with unsaved changes.\r\nContinue and loose changes?"));
    }
    // Deletion happens later, in the event loop, so the test waits for the fixture's guarded
    // pointer to become null.
    QTRY_VERIFY(!fixture.window); // deletes itself on close

    QVERIFY(QFile::exists(settingsFile()));
    QVERIFY(settingsFile().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QSettings settings;
    QCOMPARE(settings.value("size").toSize(), QSize(800, 600));
    QVERIFY(settings.contains("pos"));
}

void TestMainWindow::closingWithUnsavedTabsCanBeCancelled()
{
    WindowFixture fixture;
    fixture.window->newFile();
    DialogAnswerer* answer = DialogAnswerer::clickButton("Cancel");
    QVERIFY(!fixture.window->close());
    QVERIFY(answer->answered());
    // The pointer turns null when the window is deleted, so this shows that a refused close does
    // not delete it.
    QVERIFY(fixture.window);
    QVERIFY(fixture.window->isVisible());
    QCOMPARE(tabTitles(fixture.window).size(), 2);
    // init() emptied the settings, so a "size" entry could only come from this close; one that is
    // cancelled stores nothing.
    QVERIFY(!QSettings().contains("size"));
}

void TestMainWindow::fullScreenTogglesBothWays_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
}

void TestMainWindow::fullScreenTogglesBothWays()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    auto* logDock = window->findChild<QDockWidget*>("dockWidget");
    auto* variablesDock = window->findChild<QDockWidget*>("editorDockWidget");
    // Both docks start out hidden, but leaving full screen treats them differently: the log is
    // shown again, the variables dock keeps its state.
    logDock->close();
    QVERIFY(!variablesDock->isVisible());
    const QList<QWidget*> chrome{window->menuBar(), window->statusBar(), tabBarOf(window), fixture.editor()};
    // Sent to the viewer, since it is the part that stays visible in both modes; the editor is
    // hidden in full screen.
    auto press = [&] { QTest::keyClick(window->getEngine(), Qt::Key(key), Qt::KeyboardModifiers(modifiers)); };
    auto fullScreenAction = entry(menuTitled(window, "&Render"), "F&ullscreen");

    press();
    QVERIFY(window->isFullScreenEnabled());
    QVERIFY(fullScreenAction->isChecked());
    // The window's own flag, the menu's check mark and the real window state are checked one by
    // one, because they could drift apart.
    QVERIFY(window->windowState() & Qt::WindowFullScreen);
    QVERIFY(window->getEngine()->isVisible());
    QVERIFY(!variablesDock->isVisible());
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        QVERIFY(!bar->isVisible());
    for (QWidget* widget : chrome)
        QVERIFY(!widget->isVisible());

    press(); // the same key leaves again, although the menu bar is hidden
    QVERIFY(!window->isFullScreenEnabled());
    QVERIFY(!fullScreenAction->isChecked());
    QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        QVERIFY(bar->isVisible());
    for (QWidget* widget : chrome)
        QVERIFY(widget->isVisible());
    QVERIFY(logDock->isVisible()); // also when it had been closed before
    QVERIFY(!variablesDock->isVisible());
}

void TestMainWindow::autoRepeatedReleasesAreIgnored()
{
    WindowFixture fixture;
    QTest::keyPress(fixture.window, Qt::Key_Escape);
    for (int repeat = 0; repeat < 5; ++repeat) {
        // The last argument marks the release as auto-repeated. A held key sends such releases
        // over and over, and acting on them would switch full screen back and forth.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(fixture.window, &release);
    }
    QVERIFY(!fixture.window->isFullScreenEnabled());
    // The same event without the repeat mark is the real end of the key press, and this one has to
    // act.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(fixture.window, &release);
    QVERIFY(fixture.window->isFullScreenEnabled());

    fixture.log.clear();
    // The window is still in full screen from the step above, where F5 acts on its release. The
    // press and the three repeated releases must therefore build nothing.
    QTest::keyPress(fixture.window, Qt::Key_F5);
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent f5(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(fixture.window, &f5);
    }
    QVERIFY(fixture.log.infos().filter("Random seed").isEmpty());
}

void TestMainWindow::releaseActsOnlyAfterAPressOnTheWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("pressedOnWindow");
    QTest::addColumn<bool>("acts");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << true << true;
    // The press went to the menu, so the window sees a release without a press of its own and must
    // leave the mode as it is.
    QTest::newRow("Escape that closed a menu") << int(Qt::Key_Escape) << false << false << false;
    QTest::newRow("Escape that closed a menu, full screen") << int(Qt::Key_Escape) << true << false << false;
    QTest::newRow("F5, full screen") << int(Qt::Key_F5) << true << true << true;
    QTest::newRow("F5 pressed in a menu, full screen") << int(Qt::Key_F5) << true << false << false;
}

// The press may go to a menu or a dialog that the key closes; its release
// then reaches the window.
void TestMainWindow::releaseActsOnlyAfterAPressOnTheWindow()
{
    QFETCH(int, key);
    QFETCH(bool, fullScreen);
    QFETCH(bool, pressedOnWindow);
    QFETCH(bool, acts);
    WindowFixture fixture;
    if (fullScreen)
        fixture.window->toggleFullScreen();
    fixture.log.clear();
    QWidget* viewer = fixture.window->getEngine();
    if (pressedOnWindow) {
        QTest::keyPress(viewer, Qt::Key(key));
    } else {
        // The menu is a local object and is gone at the end of this block, before the release is
        // sent. The window thus gets the second half of a key press whose first half it never saw.
        QMenu menu;
        menu.addAction("entry");
        menu.popup(viewer->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::keyPress(&menu, Qt::Key(key));
    }
    QTest::keyRelease(viewer, Qt::Key(key));
    // Compared with the mode at the start, not with false, so leaving full screen counts as a
    // toggle just as entering it does.
    const bool toggled = fixture.window->isFullScreenEnabled() != fullScreen;
    const bool built = !fixture.log.infos().filter("Random seed: ").isEmpty();
    if (key == Qt::Key_Escape)
        QCOMPARE(toggled, acts);
    else
        QCOMPARE(built, acts);
    // Holds for both keys: Escape never builds here and F5 never changes the mode.
    QVERIFY(!(toggled && built));
}

void TestMainWindow::buildKeyActsOnceInBothModes_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("normal") << false;
    QTest::newRow("full screen") << true;
}

void TestMainWindow::buildKeyActsOnceInBothModes()
{
    QFETCH(bool, fullScreen);
    WindowFixture fixture;
    if (fullScreen)
        fixture.window->toggleFullScreen();
    fixture.log.clear();
    QTest::keyClick(fixture.window->getEngine(), Qt::Key_F5);
    // A click is a press and a release, and the two modes react to different halves of it. Exactly
    // one seed line shows that no mode builds on both.
    QCOMPARE(fixture.log.infos().filter("Random seed: ").size(), 1);
    QVERIFY(fixture.window->isEnabled());
}

void TestMainWindow::statusBarShowsCursorPosition()
{
    WindowFixture fixture;
    fixture.window->newFile();
    fixture.editor()->clear();
    QTest::keyClicks(fixture.editor(), "ab");
    QTest::keyClick(fixture.editor(), Qt::Key_Return);
    QTest::keyClicks(fixture.editor(), "cd");
    // With "ab", a line break and "cd", the cursor stands after 5 characters. The position counts
    // from 0 and the line from 1.
    QCOMPARE(fixture.window->statusBar()->currentMessage(), QString("Position: 5, Line: 2"));
}

void TestMainWindow::droppedLocalFilesOpenInOrder_data()
{
    QTest::addColumn<bool>("ontoEditor");
    QTest::newRow("onto the window") << false;
    QTest::newRow("onto the editor") << true;
}

void TestMainWindow::droppedLocalFilesOpenInOrder()
{
    QFETCH(bool, ontoEditor);
    WindowFixture fixture;
    // A text edit receives its drops through its viewport, so the event is sent there and not to
    // the editor itself.
    QWidget* target = ontoEditor ? fixture.editor()->viewport() : static_cast<QWidget*>(fixture.window);
    const QString editorText = fixture.editor()->toPlainText();
    const QString first = fixture.write("one.vxl", "box");
    const QString second = fixture.write("two.vxl", "sphere");
    QMimeData data;
    // The web address sits between the two files, to show that it is skipped with a log line and
    // does not stop the one after it.
    data.setUrls({QUrl::fromLocalFile(first), QUrl("https://example.org/remote.vxl"), QUrl::fromLocalFile(second)});

    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    fixture.log.clear();
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // A text edit would by default insert dropped addresses as text; here the drop has to reach
    // the window and leave the script alone.
    QCOMPARE(fixture.window->getTabInfo().first().textEdit->toPlainText(), editorText);

    QCOMPARE(tabTitles(fixture.window), (QStringList{"Default.vxl", "one.vxl", "two.vxl"}));
    const QStringList infos = fixture.log.infos();
    QCOMPARE(infos.filter("Loading: "), (QStringList{"Loading: " + first, "Loading: " + second}));
    QVERIFY(infos.indexOf("Loading: " + first) < infos.indexOf("Loading: " + second));
    QCOMPARE(infos.filter("not a local file").size(), 1);
}

void TestMainWindow::dropWithoutUrlsIsRefused()
{
    WindowFixture fixture;
    QMimeData data;
    data.setText("box");
    fixture.log.clear();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so being accepted would have to be the window's own doing.
    enter.setAccepted(false);
    QApplication::sendEvent(fixture.window, &enter);
    QVERIFY(!enter.isAccepted());
    // The log line names the formats that were offered, here plain text alone.
    QCOMPARE(fixture.log.infos(), QStringList{"Cannot accept MIME object: text/plain"});
    QCOMPARE(tabTitles(fixture.window).size(), 1);
}

// Stands in for the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt calls this by its name, with the address as its argument, so it has to remain a slot with
    // this signature.
    void open(const QUrl& url) { opened << url; }
};

void TestMainWindow::webLinksOpenInTheBrowser()
{
    UrlRecorder browser;
    // From here on https addresses go to the recorder, so triggering the links starts no real
    // browser.
    QDesktopServices::setUrlHandler("https", &browser, "open");
    WindowFixture fixture;
    QMenu* help = menuTitled(fixture.window, "&Help");
    fixture.log.clear();
    for (const char* text : {"&Project Homepage (web link)", "&Ramifex Reference (web link)",
                             "&Pictavo Ramifex Group (web link)"})
        entry(help, text)->trigger();
    // Taken off before the recorder goes out of scope, as Qt would otherwise keep a handler that
    // points to a destroyed object.
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(browser.opened.size(), 3);
    // A set drops duplicates, so three entries mean that the three links lead to different
    // addresses.
    QCOMPARE(QSet<QUrl>(browser.opened.begin(), browser.opened.end()).size(), 3);
    QCOMPARE(fixture.log.infos(), repeated(3, "Launching web browser..."));
    QVERIFY(fixture.log.warnings().isEmpty());
}

void TestMainWindow::viewSwitchesReachTheViewer()
{
    WindowFixture fixture;
    VelmoraCore::GLEngine::EngineWidget* viewer = fixture.window->getEngine();
    QMenu* render = menuTitled(fixture.window, "&Render");

    fixture.log.clear();
    entry(render, "Show Coordinate System")->trigger();
    QVERIFY(viewer->showCoordinateSystem);
    entry(render, "Show Coordinate System")->trigger();
    QVERIFY(!viewer->showCoordinateSystem);
    // The entry is triggered twice, on and off again, but the explanation of the axes is logged
    // once, when they are switched on.
    QCOMPARE(fixture.log.infos(),
             QStringList{"X,Y,Z axis is colored red,green, and blue respectively. Axis length is 10 units."});

    entry(render, "Show 3D Object Information")->trigger();
    QVERIFY(viewer->probeDepth);
    QVERIFY(entry(render, "Show 3D Object Information")->isChecked());

    viewer->setScale(2.5);
    // The button and the menu entry of the same name are tried in turn. The scale is set to 2.5
    // before each, so that the reset to 0.4 can be told from a value left over.
    for (QPushButton* button : fixture.window->findChildren<QPushButton*>())
        if (button->text() == "Reset View")
            button->click();
    QCOMPARE(viewer->getScale(), 0.4);
    viewer->setScale(2.5);
    entry(render, "Reset View")->trigger();
    QCOMPARE(viewer->getScale(), 0.4);
    QCOMPARE(viewer->contextMenu->actions().size(), 5);
}

RAMIFEX_WINDOW_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
