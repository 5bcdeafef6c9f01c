/*
 * Checks the file filter ImageSaver offers, how a file name picks the image format, and what a
 * failed save leaves on disk. The saving tests work in a temporary folder with a CapturingLogger
 * alive during the call, then compare the returned bool, the files and the logged messages. Both
 * the filter and the warning about a bad extension list the formats in the order given to the
 * constructor.
 */
#include "Ramifex/GUI/ImageSaver.h"
#include "support/CapturingLogger.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using Ramifex::GUI::ImageSaver;
using RamifexTest::CapturingLogger;

namespace {

const QList<QByteArray> threeFormats{"bmp", "jpg", "png"};

// Width and height differ, so swapped sides would show, and the one odd pixel gives the exact
// comparison more than a flat fill to check.
QImage testImage()
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 10));
    image.setPixel(3, 2, qRgb(0, 90, 250));
    return image;
}

// Gives an empty array for an unreadable file as well as for an empty one.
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
    // The default list of formats is not fixed by this test, so only png is required.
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
    // The extension is "jpg", but QImageReader reports the same format as "jpeg".
    QTest::newRow("jpg") << "photo.jpg" << QByteArray("jpeg");
    QTest::newRow("no dot: the whole name") << "bmp" << QByteArray("bmp");
    QTest::newRow("no dot, no format") << "shot" << QByteArray();
    // Only names in the list count: "jpeg" is refused although "jpg" is offered.
    QTest::newRow("format not offered") << "shot.jpeg" << QByteArray();
    QTest::newRow("empty extension") << "shot." << QByteArray();
}

void TestImageSaver::extensionChoosesTheFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QTemporaryDir scratch;
    const QString previous = QDir::currentPath();
    // The names are relative, so the current folder decides where the file lands.
    QDir::setCurrent(scratch.path());
    CapturingLogger log;

    const bool saved = ImageSaver(threeFormats).save(testImage(), name);
    const bool exists = QFile::exists(name);
    QImageReader reader(name);
    const QByteArray writtenFormat = reader.format();
    const QImage readBack = reader.read();
    // Whatever needs the relative name is done by now. The folder is restored before the first
    // check, because a failing QCOMPARE returns at once and would leave later tests in the scratch
    // folder.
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
    // JPEG is lossy, so only its size is compared. The others must match exactly, after
    // conversion, since QImage's comparison also looks at the pixel format.
    if (format != "jpeg")
        QCOMPARE(readBack.convertToFormat(QImage::Format_RGB32), testImage());
}

void TestImageSaver::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("targetIsFolder");
    QTest::newRow("nothing to write over an old file") << false;
    QTest::newRow("a folder in the way") << true;
}

void TestImageSaver::failedWriteKeepsTheOldFile()
{
    QFETCH(bool, targetIsFolder);
    QTemporaryDir scratch;
    const QString target = QDir(scratch.path()).filePath("old.png");
    QImage image;
    // Two ways to fail: a good image whose target name is taken by a folder, or a null image whose
    // target is an existing file.
    if (targetIsFolder) {
        QVERIFY(QDir(scratch.path()).mkdir("old.png"));
        image = testImage();
    } else {
        // Closed at the end of this block, so the old bytes are on disk before the save is tried.
        QFile old(target);
        QVERIFY(old.open(QFile::WriteOnly));
        old.write("old bytes");
    }
    CapturingLogger log;

    QVERIFY(!ImageSaver(threeFormats).save(image, target));

    QCOMPARE(log.warnings(), QStringList{"Save failed! Filename: " + target});
    QVERIFY(log.infos().isEmpty());
    if (targetIsFolder)
        QVERIFY(QFileInfo(target).isDir());
    else
        QCOMPARE(contentsOf(target), QByteArray("old bytes"));
    // No temporary file of the failed write is left behind.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"old.png"});
}

QTEST_MAIN(TestImageSaver)
#include "tst_imagesaver.moc"
