#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

// Starts the program itself, as a user would, and waits for its window.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void opensTheScriptGivenOnTheCommandLine();
};

namespace {

// The titles of every window on the display.
QString windowTitles()
{
    QProcess list;
    list.start("xwininfo", {"-root", "-tree"});
    list.waitForFinished(5000);
    return QString::fromLocal8Bit(list.readAllStandardOutput());
}

} // namespace

void TestStartUp::opensTheScriptGivenOnTheCommandLine()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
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
        shown = windowTitles().contains("\"Loops.vxl - Ramifex\"");
    }
    const QString titles = windowTitles();
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    QVERIFY2(shown, qPrintable(titles.left(2000)));
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
