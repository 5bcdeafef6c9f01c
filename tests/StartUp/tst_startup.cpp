#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include "support/X11Windows.h"

using RamifexTest::X11Windows;

// Starts the program itself, as a user would, and waits for its window.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void opensTheScriptGivenOnTheCommandLine();
};


void TestStartUp::opensTheScriptGivenOnTheCommandLine()
{
    X11Windows windows;
    if (!windows.isOpen())
        QSKIP("needs an X display");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only the first argument is opened; the second is ignored.
    program.start(RAMIFEX_EXECUTABLE, {RAMIFEX_SOURCE_DIR "/Examples/Basics/Loops.vxl", "ignored.vxl"});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    QElapsedTimer waited;
    waited.start();
    bool shown = false;
    while (!shown && waited.elapsed() < 30000 && program.state() == QProcess::Running) {
        QTest::qWait(100);
        shown = windows.isShown("Loops.vxl - Ramifex");
    }
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    QVERIFY(shown);
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
