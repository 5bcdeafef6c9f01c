/*
 * Launches the built executable with different arguments and waits for a window whose title shows
 * which script was opened. The table gives arguments and title; the test prepares a scratch
 * folder, starts the process there, and polls the X server until the title appears, the process
 * ends or time runs out. Without an X display the test is skipped.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/X11Windows.h"

using RamifexTest::X11Windows;

// Starts the program itself, as a user would, and waits for its window.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void opensTheScriptOfTheCommandLine_data();
    void opensTheScriptOfTheCommandLine();
};

// Each start is made from a scratch folder holding "mine.vxl". A tab whose
// file could not be read carries the unsaved star in the title.
void TestStartUp::opensTheScriptOfTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("title");
    QTest::newRow("only the first argument") << QStringList{RAMIFEX_SOURCE_DIR "/Examples/Basics/Loops.vxl", "ignored.vxl"}
                                             << "Loops.vxl - Ramifex";
    QTest::newRow("a relative path, from the folder it was started in") << QStringList{"mine.vxl"}
                                                                        << "mine.vxl - Ramifex";
    QTest::newRow("none: the examples beside the program") << QStringList{} << "Default.vxl - Ramifex";
}

void TestStartUp::opensTheScriptOfTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, title);
    X11Windows windows;
    if (!windows.isOpen())
        QSKIP("needs an X display");
    QTemporaryDir scratch;
    QFile script(QDir(scratch.path()).absoluteFilePath("mine.vxl"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("box\n");
    // Closing writes the buffered text out, so the program finds a complete file.
    script.close();

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Must be set before start: the relative mine.vxl is looked up from here.
    program.setWorkingDirectory(scratch.path());
    program.start(RAMIFEX_EXECUTABLE, arguments);
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    QElapsedTimer waited;
    waited.start();
    bool shown = false;
    while (!shown && waited.elapsed() < 30000 && program.state() == QProcess::Running) {
        QTest::qWait(100);
        shown = windows.isShown(title);
    }
    // The program is ended before the verdict, because a failing QVERIFY returns at once and would
    // leave it running.
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    QVERIFY(shown);
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
