/*
 * Checks how a data folder is chosen from a list of candidates, and which candidates the program
 * offers for its Misc and Examples folders. Around each test a fresh temporary folder becomes the
 * current directory, so relative names resolve inside it and real data folders there cannot
 * interfere. The table-driven test feeds its own lists to the search, while the last two tests use
 * the program's real lists and compare the logged warnings word for word.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "Ramifex/GUI/DataDirectories.h"
#include "support/CapturingLogger.h"

using Ramifex::GUI::DataDirectories;
using RamifexTest::CapturingLogger;

class TestDataDirectories : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void search_data();
    void search();
    void candidatesOfTheProgram();
    void relativeCandidatesFollowTheCurrentDirectory();

private:
    std::unique_ptr<QTemporaryDir> scratch;
    QString previousDirectory;
    QString at(const QString& name) const { return QDir(scratch->path()).absoluteFilePath(name); }
};

void TestDataDirectories::init()
{
    scratch = std::make_unique<QTemporaryDir>();
    previousDirectory = QDir::currentPath();
    QDir::setCurrent(scratch->path());
    QDir(scratch->path()).mkpath("installed/Misc");
    QDir(scratch->path()).mkpath("Misc");
}

// Leaves the scratch folder before deleting it, so that the process never stands in a removed
// directory and the next init() reads a valid current path.
void TestDataDirectories::cleanup()
{
    QDir::setCurrent(previousDirectory);
    scratch.reset();
}

// Candidates are names in the scratch folder, made absolute when they start
// with "/"; "found" is the expected result in the same form.
void TestDataDirectories::search_data()
{
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("warning");
    QTest::newRow("installed first, even with a local one") << QStringList{"/installed/Misc", "Misc"}
        << "/installed/Misc" << "";
    QTest::newRow("local when not installed") << QStringList{"/nowhere/Misc", "Misc"} << "Misc" << "";
    QTest::newRow("neither") << QStringList{"/nowhere/Examples", "Examples"} << "[not found]"
        << "Could not locate directory in: /nowhere/Examples,/Examples.";
    QTest::newRow("no candidates") << QStringList{} << "[not found]" << "Could not locate directory in: .";
}

void TestDataDirectories::search()
{
    QFETCH(QStringList, candidates);
    QFETCH(QString, found);
    QFETCH(QString, warning);
    // Strips the leading slash first, because absoluteFilePath() returns an already absolute name
    // unchanged. "/installed/Misc" becomes the scratch path plus "/installed/Misc"; "Misc" and
    // "[not found]" pass through as they are.
    auto resolve = [this](QString name) {
        return name.startsWith('/') ? at(name.mid(1)) : name;
    };
    QStringList paths;
    for (const QString& candidate : candidates)
        paths << resolve(candidate);
    CapturingLogger capture;
    QCOMPARE(DataDirectories::findDirectory(paths), resolve(found));
    // Puts the scratch path before each slash that starts a name: "in:
    // /nowhere/Examples,/Examples." gets it twice. The relative candidate "Examples" is thus
    // expected in absolute form in the warning, though a found one is returned as given.
    const QString expectedWarning = QString(warning).replace(" /", " " + scratch->path() + "/")
                                        .replace(",/", "," + scratch->path() + "/");
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList{} : QStringList{expectedWarning});
}

// Between the installed copy and the current directory, the program's own
// directory: a build started from any folder finds the data beside it.
void TestDataDirectories::candidatesOfTheProgram()
{
    const QDir program(QCoreApplication::applicationDirPath());
    QCOMPARE(DataDirectories::miscCandidates(),
             QStringList({"/usr/share/ramifex/Misc", program.absoluteFilePath("Misc"), "Misc"}));
    QCOMPARE(DataDirectories::examplesCandidates(),
             QStringList({"/usr/share/ramifex/Examples", program.absoluteFilePath("Examples"), "Examples"}));
}

void TestDataDirectories::relativeCandidatesFollowTheCurrentDirectory()
{
    if (QFileInfo::exists("/usr/share/ramifex"))
        QSKIP("an installed copy answers first");
    CapturingLogger capture;
    QCOMPARE(DataDirectories::miscDir(), QString("Misc"));
    QCOMPARE(DataDirectories::examplesDir(), DataDirectories::NotFound);
    QDir(scratch->path()).mkpath("Examples");
    // The same call that failed above now succeeds, which a remembered result would prevent.
    QCOMPARE(DataDirectories::examplesDir(), QString("Examples")); // looked up afresh
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("Examples");
    // One warning for four lookups: only the failed search for Examples may log.
    QCOMPARE(capture.warnings(), QStringList{"Could not locate directory in: /usr/share/ramifex/Examples,"
                                             + besideProgram + "," + at("Examples") + "."});
}

QTEST_MAIN(TestDataDirectories)
#include "tst_datadirectories.moc"
