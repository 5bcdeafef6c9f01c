/*
 * Saves a small image through ImageSaver and checks both the disk and the log: the filter text,
 * the format chosen from the file name, and failed saves that must leave the target as it was.
 * Each save works in its own temporary folder, and the capturing logger is built before the save
 * so that its messages are caught. The data functions supply the rows, which the test functions of
 * the same name fetch by column name.
 */
#include "Ramifex/GUI/ImageSaver.h"
#include "support/CapturingLogger.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Ramifex::GUI::ImageSaver;
using RamifexTest::CapturingLogger;
using RamifexTest::FileSizeLimit;

namespace {

// The order matters: it shows in both the filter text and the warning that lists the types.
const QList<QByteArray> threeFormats{"bmp", "jpg", "png"};

// Unequal sides tell width from height, and the one pixel of another colour tells the picture from
// a plain fill.
QImage testImage()
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 10));
    image.setPixel(3, 2, qRgb(0, 90, 250));
    return image;
}

// A file that cannot be opened gives empty bytes, which never equal the "old bytes" that the
// failure test looks for.
QByteArray contentsOf(const QString& file)
{
    QFile in(file);
    return in.open(QFile::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace

class TestImageSaver : public QObject {
    Q_OBJECT
private slots:
    void filterListsThePatternsInTheWritersOrder();
    void extensionChoosesTheFormat_data();
    void extensionChoosesTheFormat();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
};

void TestImageSaver::filterListsThePatternsInTheWritersOrder()
{
    QCOMPARE(ImageSaver(threeFormats).fileFilter(), QString("Image Files (*.bmp *.jpg *.png)"));
    QCOMPARE(ImageSaver({"png"}).fileFilter(), QString("Image Files (*.png)"));
    // Without a list of its own the saver must still offer PNG; what else it offers is left open.
    QVERIFY(ImageSaver().fileFilter().contains("*.png"));
}

void TestImageSaver::extensionChoosesTheFormat_data()
{
    QTest::addColumn<QString>("name");
    // The format the written file is in, empty when nothing may be written.
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "shot.png" << QByteArray("png");
    QTest::newRow("capitals are lowered") << "SHOT.PNG" << QByteArray("png");
    QTest::newRow("the last dot counts") << "shot.png.bmp" << QByteArray("bmp");
    QTest::newRow("jpg") << "photo.jpg" << QByteArray("jpeg");
    QTest::newRow("no dot: the whole name") << "bmp" << QByteArray("bmp");
    QTest::newRow("no dot, no format") << "shot" << QByteArray();
    // Extensions are matched as spelled: "jpeg" is refused although "jpg" is in the list.
    QTest::newRow("format not offered") << "shot.jpeg" << QByteArray();
    QTest::newRow("empty extension") << "shot." << QByteArray();
}

void TestImageSaver::extensionChoosesTheFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QTemporaryDir scratch;
    const QString previous = QDir::currentPath();
    // The names in the rows are relative, so the scratch folder has to be the current directory
    // while saving and reading back.
    QDir::setCurrent(scratch.path());
    CapturingLogger log;

    const bool saved = ImageSaver(threeFormats).save(testImage(), name);
    const bool exists = QFile::exists(name);
    QImageReader reader(name);
    const QByteArray writtenFormat = reader.format();
    const QImage readBack = reader.read();
    // Restored before the first comparison, because a failing QCOMPARE returns at once and would
    // leave later tests in a deleted folder.
    QDir::setCurrent(previous);

    QCOMPARE(saved, !format.isEmpty());
    QCOMPARE(exists, !format.isEmpty());
    if (format.isEmpty()) {
        QCOMPARE(log.warnings(), (QStringList{"Invalid image extension.",
                                              "File must be one of the following types: bmp,jpg,png"}));
        QVERIFY(log.infos().isEmpty());
        return;
    }
    QCOMPARE(log.infos(), QStringList{"Saved screenshot as: " + name});
    QVERIFY(log.warnings().isEmpty());
    QCOMPARE(writtenFormat, format);
    QCOMPARE(readBack.size(), QSize(7, 5));
    // JPEG loses detail, so only its size is compared. The others are converted first, as QImage
    // counts images of different pixel formats as unequal.
    if (format != "jpeg")
        QCOMPARE(readBack.convertToFormat(QImage::Format_RGB32), testImage());
}

void TestImageSaver::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing to write over an old file") << "empty image" << "The image is empty";
    QTest::newRow("a folder in the way") << "folder" << "Filename refers to a directory";
    QTest::newRow("folder missing") << "missing" << "No such file or directory";
    // A limit on the file size plays the full disk, hence the system's text for a file that is too
    // large.
    QTest::newRow("disk full part of the way") << "full" << "File too large";
}

void TestImageSaver::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    // Uncompressed, so that its size is known; Qt's PNG writer also leaks a
    // row when its device fails part of the way.
    const QString name = failure == "full" ? "old.bmp" : "old.png";
    QString target = QDir(scratch.path()).filePath(name);
    // 160 KB as BMP.
    QImage image = testImage().scaled(200, 200);
    if (failure == "folder") {
        QVERIFY(QDir(scratch.path()).mkdir(name));
    } else if (failure == "missing") {
        // The parent folder is never made, so there is no old file to keep in this case.
        target = QDir(scratch.path()).filePath("missing/old.png");
    } else {
        QFile old(target);
        QVERIFY(old.open(QFile::WriteOnly));
        old.write("old bytes");
    }
    if (failure == "empty image")
        image = QImage();
    CapturingLogger log;

    {
        // Far below the size of the image.
        std::unique_ptr<FileSizeLimit> limit(failure == "full" ? new FileSizeLimit(16 * 1024) : nullptr);
        // The limit lasts only until the end of this block, before the log and the folder are
        // examined.
        QVERIFY(!ImageSaver(threeFormats).save(image, target));
    }

    QCOMPARE(log.warnings(), QStringList{"Save failed! Filename: " + target + " (" + reason + ")"});
    QVERIFY(log.infos().isEmpty());
    // With the folder missing there is no target to look at; the empty listing below also shows
    // that the save did not create the parent.
    if (failure == "folder")
        QVERIFY(QFileInfo(target).isDir());
    else if (failure != "missing")
        QCOMPARE(contentsOf(target), QByteArray("old bytes"));
    // No temporary file of the failed write is left behind.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             failure == "missing" ? QStringList() : QStringList{name});
}

QTEST_MAIN(TestImageSaver)
#include "tst_imagesaver.moc"
