#include "Ramifex/GUI/SaveFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Ramifex::GUI::SaveFile;
using RamifexTest::FileSizeLimit;

// The writers' tests show the reasons for a file that cannot be made; these
// are the failures that only the writing or the commit meets.
class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void failedWriteKeepsItsReason_data();
    void failedWriteKeepsItsReason();
};

void TestSaveFile::failedWriteKeepsItsReason_data()
{
    QTest::addColumn<int>("bytes");
    // The file size limit while writing; 0 for none.
    QTest::addColumn<int>("limit");
    // Whether the writer sees its write stop part of the way.
    QTest::addColumn<bool>("shortWrite");
    // What the writer gives as its own reason to fail; empty: it succeeds.
    QTest::addColumn<QString>("writerReason");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full: the writer sees a short write") << 200 * 1024 << 64 * 1024 << true << ""
                                                             << "File too large";
    QTest::newRow("disk full: only the commit's flush fails") << 4 * 1024 << 1024 << false << "" << "File too large";
    QTest::newRow("the writer's own reason, when the system has none") << 100 << 0 << false << "Bad data"
                                                                       << "Bad data";
}

void TestSaveFile::failedWriteKeepsItsReason()
{
    QFETCH(int, bytes);
    QFETCH(int, limit);
    QFETCH(bool, shortWrite);
    QFETCH(QString, writerReason);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    const QString target = QDir(scratch.path()).filePath("out.txt");
    QFile old(target);
    QVERIFY(old.open(QFile::WriteOnly) && old.write("old bytes") == 9);
    old.close();

    SaveFile file(target);
    bool sawShortWrite = false;
    {
        std::unique_ptr<FileSizeLimit> sizeLimit(limit > 0 ? new FileSizeLimit(limit) : nullptr);
        const QByteArray data(bytes, 'x');
        QVERIFY(!file.write(QIODevice::WriteOnly, [&](QIODevice& device, QString& why) {
            sawShortWrite = device.write(data) != data.size();
            why = writerReason;
            return !sawShortWrite && writerReason.isEmpty();
        }));
    }
    QCOMPARE(sawShortWrite, shortWrite);

    QCOMPARE(file.errorString(), reason);
    QVERIFY(old.open(QFile::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old bytes"));
    QCOMPARE(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
