#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/EndingPipe.h"
#include "support/X11Windows.h"

using RamifexTest::EndingPipe;
using RamifexTest::X11Windows;

// Starts the program itself, as a user would, and waits for its window.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void opensTheScriptOfTheCommandLine_data();
    void opensTheScriptOfTheCommandLine();
    void installedProgramFindsItsData();

private:
    static bool startsWithTitle(const QString& program, const QStringList& arguments, const QString& folder,
                                const QString& title);
};

// Each start is made from a scratch folder holding "mine.vxl" and the named
// pipe "pipe.vxl". A tab whose file could not be read carries the unsaved
// star in the title.
void TestStartUp::opensTheScriptOfTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("title");
    QTest::newRow("only the first argument") << QStringList{RAMIFEX_SOURCE_DIR "/Examples/Basics/Loops.vxl", "ignored.vxl"}
                                             << "Loops.vxl - Ramifex";
    QTest::newRow("a relative path, from the folder it was started in") << QStringList{"mine.vxl"}
                                                                        << "mine.vxl - Ramifex";
    QTest::newRow("none: the examples beside the program") << QStringList{} << "Default.vxl - Ramifex";
    QTest::newRow("a named pipe, refused at once") << QStringList{"pipe.vxl"} << "pipe.vxl* - Ramifex";
}

void TestStartUp::opensTheScriptOfTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, title);
    if (!X11Windows().isOpen())
        QSKIP("needs an X display");
    QTemporaryDir scratch;
    QFile script(QDir(scratch.path()).absoluteFilePath("mine.vxl"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("box\n");
    script.close();
    const EndingPipe pipe(QDir(scratch.path()).absoluteFilePath("pipe.vxl"));
    QVERIFY(pipe.ok());
    QVERIFY(startsWithTitle(RAMIFEX_EXECUTABLE, arguments, scratch.path(), title));
}

// Installed into a prefix of its own, the program finds its data in
// PREFIX/share/ramifex: started from an unrelated folder, it opens the
// examples' start-up script (one that could not be read would carry the
// unsaved star).
void TestStartUp::installedProgramFindsItsData()
{
    if (!X11Windows().isOpen())
        QSKIP("needs an X display");
    if (QFileInfo::exists("/usr/share/ramifex"))
        QSKIP("an installed copy answers first");
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(RAMIFEX_CMAKE_COMMAND, {"--install", RAMIFEX_BINARY_DIR, "--prefix", prefix.path()});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
    const QString program = QDir(prefix.path()).absoluteFilePath("bin/ramifex");
    QVERIFY(QFileInfo::exists(QDir(prefix.path()).absoluteFilePath("share/ramifex/Examples/Default.vxl")));
    QTemporaryDir elsewhere;
    QVERIFY(startsWithTitle(program, {}, elsewhere.path(), "Default.vxl - Ramifex"));
}

// Starts `program` in `folder` and waits for a window of that title.
bool TestStartUp::startsWithTitle(const QString& program, const QStringList& arguments, const QString& folder,
                                  const QString& title)
{
    X11Windows windows;
    QProcess running;
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.setWorkingDirectory(folder);
    running.start(program, arguments);
    if (!running.waitForStarted(10000)) {
        qWarning("%s", qPrintable(running.errorString()));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    bool shown = false;
    while (!shown && waited.elapsed() < 30000 && running.state() == QProcess::Running) {
        QTest::qWait(100);
        shown = windows.isShown(title);
    }
    running.terminate();
    if (!running.waitForFinished(5000))
        running.kill();
    return shown;
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
