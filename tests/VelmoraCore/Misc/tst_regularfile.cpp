/*
 * Checks that RegularFile::open accepts regular files, also through links, and gives a reason for
 * anything else without blocking. For each row the test builds the needed file, pipe, folder or
 * link in a temporary directory, opens the path and compares the reason with the state of the
 * QFile. RegularFile::isReadable has to agree with it on the same path.
 */
#include <QtTest>

#include "VelmoraCore/Misc/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace RegularFile = VelmoraCore::Misc::RegularFile;

class TestRegularFile : public QObject {
    Q_OBJECT
private slots:
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
};

// `why` is the reason the file is not opened, empty for one that is. Each
// kind is answered at once: a pipe that had been opened for a reader would
// block the test until a writer came.
void TestRegularFile::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("a regular file") << "file" << "";
    QTest::newRow("a link to a regular file") << "link to file" << "";
    QTest::newRow("a pipe") << "pipe" << "not a regular file";
    QTest::newRow("a link to a pipe") << "link to pipe" << "not a regular file";
    QTest::newRow("a folder") << "folder" << "not a regular file";
    // The expected reason is the system's wording for ENOENT.
    QTest::newRow("a missing path") << "missing" << "No such file or directory";
    QTest::newRow("a dangling link") << "dangling link" << "No such file or directory";
}

void TestRegularFile::opensOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);

    QTemporaryDir dir;
    const QString regular = dir.filePath("regular");
    {
        // The inner block closes the file at its end, so the content is written out before it is
        // read back.
        QFile file(regular);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    const QString pipe = dir.filePath("pipe");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // The last branch serves all three link kinds; the link itself is made below, once its path is
    // known.
    const QString path = kind == "file"           ? regular
                         : kind == "pipe"         ? pipe
                         : kind == "folder"       ? dir.filePath("folder")
                         : kind == "missing"      ? dir.filePath("missing")
                                                  : dir.filePath("link");
    if (kind == "link to file")
        QVERIFY(QFile::link(regular, path));
    else if (kind == "link to pipe")
        QVERIFY(QFile::link(pipe, path));
    else if (kind == "dangling link")
        QVERIFY(QFile::link(dir.filePath("missing"), path));

    QFile file(path);
    // An empty reason means that the file was opened.
    QCOMPARE(RegularFile::open(file), why);
    QCOMPARE(file.isOpen(), why.isEmpty());
    if (file.isOpen()) {
        // Open for reading as usual: read-only, and blocking again.
        QCOMPARE(::fcntl(file.handle(), F_GETFL) & O_NONBLOCK, 0);
        QVERIFY(!file.isWritable());
        QCOMPARE(file.readAll(), QByteArray("content"));
    }
    // Closed first, so that isReadable answers from the path alone.
    file.close();
    QCOMPARE(RegularFile::isReadable(path), why.isEmpty());
}

QTEST_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
