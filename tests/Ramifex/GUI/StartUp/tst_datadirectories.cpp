/*
 * Checks how DataDirectories chooses a data folder. The first candidate that exists wins and is
 * returned in the form it was given, relative or absolute; if none exists, the result is the
 * not-found text and a warning lists the candidates as absolute paths. Each test runs with a new
 * scratch folder as the current directory, holding Misc and installed/Misc, so relative names lead
 * there. The log is captured from before the lookups, so that unexpected warnings count too.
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
    void candidatesOfTheProgram_data();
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

void TestDataDirectories::cleanup()
{
    // The old directory is restored before the scratch folder is deleted, so the process is not
    // left in a directory that no longer exists.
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
    // The second candidate is relative, yet the warning has to name it by its full path, hence the
    // slash before it here.
    QTest::newRow("neither") << QStringList{"/nowhere/Examples", "Examples"} << "[not found]"
        << "Could not locate directory in: /nowhere/Examples,/Examples.";
    // An empty list is handled like a failed search, with nothing between the colon and the full
    // stop.
    QTest::newRow("no candidates") << QStringList{} << "[not found]" << "Could not locate directory in: .";
}

void TestDataDirectories::search()
{
    QFETCH(QStringList, candidates);
    QFETCH(QString, found);
    QFETCH(QString, warning);
    // Also applied to the expected result: "[not found]" does not start with a slash and passes
    // through unchanged.
    auto resolve = [this](QString name) {
        return name.startsWith('/') ? at(name.mid(1)) : name;
    };
    QStringList paths;
    for (const QString& candidate : candidates)
        paths << resolve(candidate);
    CapturingLogger capture;
    QCOMPARE(DataDirectories::findDirectory(paths), resolve(found));
    // Puts the scratch path S before each path in the text: " /nowhere/Examples,/Examples."
    // becomes " S/nowhere/Examples,S/Examples.".
    const QString expectedWarning = QString(warning).replace(" /", " " + scratch->path() + "/")
                                        .replace(",/", "," + scratch->path() + "/");
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList{} : QStringList{expectedWarning});
}

// The current directory before the program's: started from a checkout,
// the program works on the checkout's files, not on the build's copies.
// An install's data lies in share/ramifex beside the program's bin folder.
void TestDataDirectories::candidatesOfTheProgram_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("found");
    QTest::newRow("current folder before the program's") << QStringList{"Misc", "build/Misc"} << "Misc";
    QTest::newRow("the install's data") << QStringList{"prefix/share/ramifex/Misc", "prefix/bin/Misc"}
                                        << "/prefix/share/ramifex/Misc";
    QTest::newRow("beside the program") << QStringList{"build/Misc"} << "/build/Misc";
}

void TestDataDirectories::candidatesOfTheProgram()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, found);
    if (QFileInfo::exists("/usr/share/ramifex"))
        QSKIP("an installed copy answers first");
    // The Misc made by init lies in the current directory and would win over the program's
    // folders. Rows that want it there list it and have it made again.
    QDir(at("Misc")).removeRecursively();
    for (const QString& folder : folders)
        QDir(scratch->path()).mkpath(folder);
    // The last folder of a row tells where the program is supposed to be: prefix/bin for the
    // install, build for the others.
    const QString program = folders.last().startsWith("prefix") ? at("prefix/bin") : at("build");
    CapturingLogger capture;
    QCOMPARE(DataDirectories::findDirectory(DataDirectories::candidates("Misc", program)),
             found.startsWith('/') ? at(found.mid(1)) : found);
    QCOMPARE(capture.warnings(), QStringList{});
}

void TestDataDirectories::relativeCandidatesFollowTheCurrentDirectory()
{
    if (QFileInfo::exists("/usr/share/ramifex"))
        QSKIP("an installed copy answers first");
    CapturingLogger capture;
    QCOMPARE(DataDirectories::miscDir(), QString("Misc"));
    // Nothing named Examples has been made in the scratch folder yet, so this lookup fails and
    // leaves the one warning checked at the end.
    QCOMPARE(DataDirectories::examplesDir(), DataDirectories::NotFound);
    QDir(scratch->path()).mkpath("Examples");
    QCOMPARE(DataDirectories::examplesDir(), QString("Examples")); // looked up afresh
    const QString program = QCoreApplication::applicationDirPath();
    // The list also fixes the search order: the system folder, the current directory,
    // share/ramifex beside the program's folder, and the program's own folder. cleanPath resolves
    // the "..", so /a/bin leads to /a/share/ramifex/Examples.
    QCOMPARE(capture.warnings(), QStringList{"Could not locate directory in: /usr/share/ramifex/Examples,"
                                             + at("Examples") + ","
                                             + QDir::cleanPath(program + "/../share/ramifex/Examples") + ","
                                             + program + "/Examples."});
}

QTEST_MAIN(TestDataDirectories)
#include "tst_datadirectories.moc"
