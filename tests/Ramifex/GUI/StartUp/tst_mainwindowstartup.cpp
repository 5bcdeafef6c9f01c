/*
 * Constructs main windows and checks what a user first sees: the title, the log rows, the default
 * script and the about box. The current directory steers these tests, because data folders are
 * looked up from it at each use. A test therefore enters the source folder before it constructs a
 * window, and two of them move to a scratch folder before they open the about box. The helpers
 * turn widgets into plain strings and numbers, which the tests then compare.
 */
#include <QDir>
#include <QDockWidget>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include "Ramifex/GUI/MainWindow.h"
#include "Ramifex/GUI/TextEdit.h"
#include "support/CapturingLogger.h"
#include "support/DialogAnswerer.h"

using Ramifex::GUI::MainWindow;
using RamifexTest::CapturingLogger;
using RamifexTest::DialogAnswerer;

namespace {

const QString LongVersion = "1.5.0 (\"Marrowby\")";

// Finds the log by the dock's object name and then by widget type. If either is absent the result
// is empty, which the caller checks before it uses the first row.
QStringList logRows(MainWindow& window)
{
    QStringList rows;
    auto* dock = window.findChild<QDockWidget*>("dockWidget");
    if (!dock)
        return rows;
    auto* list = dock->findChild<QListWidget*>();
    for (int i = 0; list && i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// Runs the about box and returns the answered box's text and title.
struct AboutBox {
    QString text;
    QString title;
    int width = 0;
    // Stays false if no message box was answered, which is how a test sees that the about box did
    // not open.
    bool shown = false;
};

AboutBox runAbout(MainWindow& window)
{
    AboutBox seen;
    // Set up before about() is called, because an open box holds that call until it is closed. The
    // values are copied inside the callback, while the box is still on the screen, and accept()
    // then lets about() return.
    DialogAnswerer answerer([&seen](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen.text = box->text();
            seen.title = box->windowTitle();
            seen.width = box->width();
            seen.shown = true;
            box->accept();
        }
    }, 3000);
    window.about();
    return seen;
}

} // namespace

// What the program shows from its start to the running window: the welcome
// lines, the start-up script, and the about box built from the data files.
class TestMainWindowStartUp : public QObject {
    Q_OBJECT
private slots:
    void init() { previousDirectory = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(previousDirectory); }
    void opensDefaultScriptBelowTheWelcomeLines();
    void aboutBoxShowsTheVersion();
    void aboutPlaceholderIsReplacedEverywhereCaseSensitively();
    void missingAboutPageOnlyWarns();

private:
    QString previousDirectory;
};

void TestMainWindowStartUp::opensDefaultScriptBelowTheWelcomeLines()
{
    // Comes before the window is constructed, since the default script is looked up and loaded
    // during construction.
    QDir::setCurrent(RAMIFEX_SOURCE_DIR);
    MainWindow window;
    QCOMPARE(window.windowTitle(), QString("Default.vxl - Ramifex"));
    const QStringList rows = logRows(window);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first(), "Welcome to Ramifex version " + LongVersion + ". A Velmora Project.");
    const QString loading = "Loading file: " + QDir(RAMIFEX_SOURCE_DIR).absoluteFilePath("Examples/Default.vxl");
    // Greater than 0, not just found: row 0 is the welcome line, so the loading line has to stand
    // below it. An absent line gives -1 and fails too.
    QVERIFY2(rows.indexOf(loading) > 0, qPrintable(rows.join('\n')));
    QVERIFY(window.getTextEdit());
    QVERIFY(window.getTextEdit()->toPlainText().contains("rule stem"));
}

void TestMainWindowStartUp::aboutBoxShowsTheVersion()
{
    QDir::setCurrent(RAMIFEX_SOURCE_DIR);
    MainWindow window;
    const AboutBox box = runAbout(window);
    QVERIFY(box.shown);
    QCOMPARE(box.title, QString("About Ramifex"));
    // The message box sizes itself from its text and ignores a plain minimum width.
    QVERIFY2(box.width >= 800, qPrintable(QString::number(box.width)));
    QVERIFY(box.text.contains("Ramifex " + LongVersion));
    QVERIFY(!box.text.contains("$VERSION$"));
}

void TestMainWindowStartUp::aboutPlaceholderIsReplacedEverywhereCaseSensitively()
{
    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath("Misc");
    QFile page(scratch.path() + "/Misc/about.html");
    QVERIFY(page.open(QIODevice::WriteOnly));
    // Two placeholders in one line show that replacing does not stop at the first, and the
    // lower-case one has to stay as it is.
    page.write("<p>$VERSION$ and $VERSION$, not $version$</p>");
    // Closing writes out the buffered text, so the about box reads the whole page.
    page.close();
    // The window starts from the source folder; the scratch folder holds nothing but the about
    // page.
    QDir::setCurrent(RAMIFEX_SOURCE_DIR);
    MainWindow window;
    QDir::setCurrent(scratch.path()); // every lookup is made afresh
    const AboutBox box = runAbout(window);
    QVERIFY(box.shown);
    QCOMPARE(box.text, "<p>" + LongVersion + " and " + LongVersion + ", not $version$</p>");
}

void TestMainWindowStartUp::missingAboutPageOnlyWarns()
{
    if (QFileInfo::exists("/usr/share/ramifex/Misc"))
        QSKIP("an installed copy answers first");
    QTemporaryDir scratch;
    QDir::setCurrent(RAMIFEX_SOURCE_DIR);
    MainWindow window;
    QDir::setCurrent(scratch.path());
    // Created after the window, so that only warnings from opening the about box are captured.
    CapturingLogger capture;
    const AboutBox box = runAbout(window);
    QVERIFY(!box.shown);
    // Both warnings are expected, in this order: first the folder is not found, then the page
    // cannot be opened.
    QCOMPARE(capture.warnings(),
             QStringList({"Could not locate directory in: /usr/share/ramifex/Misc,"
                              + QDir(scratch.path()).absoluteFilePath("Misc") + ","
                              + QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/ramifex/Misc")
                              + "," + QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("Misc") + ".",
                          "Could not open about.html..."}));
}

QTEST_MAIN(TestMainWindowStartUp)
#include "tst_mainwindowstartup.moc"
