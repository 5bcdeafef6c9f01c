/*
 * Checks which descriptions a ColorPool accepts, how it reports the ones it rejects, and which
 * colours it then draws. The draw tests run a second generator, started from the same seed as the
 * shared colour stream, beside the pool and compare draw by draw. This works only while both sides
 * take the same number of values in the same order, so an extra draw inside the pool shows up as a
 * mismatch. The seed is set again before each test function and each data row.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "Ramifex/Model/ColorPool.h"
#include "Ramifex/Model/RandomSources.h"
#include "VelmoraCore/Exceptions/Exception.h"

using Ramifex::Model::ColorPool;
using Ramifex::Model::RandomSources;
using VelmoraCore::Exceptions::Exception;
using VelmoraCore::Math::RandomNumberGenerator;

// Test data columns hold their values by metatype, so the enum must be declared before addColumn
// and QFETCH can carry it.
Q_DECLARE_METATYPE(Ramifex::Model::ColorPool::PoolType)

namespace {

const int Seed = 31;

// A stream seeded like the colour stream, to predict its draws.
struct Oracle {
    Oracle() { stream.setSeed(Seed); }
    RandomNumberGenerator stream;
};

// Runs the test in a scratch folder, since image pools read relative names
// from the current directory.
class ScratchDirectory {
public:
    // The destructor body runs before the members are destroyed, so the old current directory is
    // back in place by the time QTemporaryDir removes the folder.
    ScratchDirectory() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~ScratchDirectory() { QDir::setCurrent(previous); }
    QString path(const QString& name) const { return QDir(dir.path()).absoluteFilePath(name); }

private:
    QTemporaryDir dir;
    QString previous;
};

// An empty result means that the pool was built without an exception; imageFailures relies on this
// for its one accepted file.
QString failureOf(const QString& description)
{
    try {
        ColorPool pool(description);
    } catch (const Exception& e) {
        return e.getMessage();
    }
    return QString();
}

} // namespace

class TestColorPool : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row, so a test starts at the head
    // of the stream whatever ran before it.
    void init() { RandomSources::setSeed(Seed); }
    void descriptions_data();
    void descriptions();
    void rejectedDescriptions_data();
    void rejectedDescriptions();
    void imageFailures();
    void hueDraws();
    void greyDraws();
    void rgbDraws();
    void imageDraws();
    void listDraws();
    void drawsComeFromTheColourStreamOnly();
};

void TestColorPool::descriptions_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<ColorPool::PoolType>("type");
    QTest::newRow("RandomHue") << "RandomHue" << ColorPool::RandomHue;
    QTest::newRow("randomhue") << "randomhue" << ColorPool::RandomHue;
    QTest::newRow("RANDOMHUE") << "RANDOMHUE" << ColorPool::RandomHue;
    QTest::newRow("greyscale") << "greyscale" << ColorPool::GreyScale;
    QTest::newRow("GrayScale") << "GrayScale" << ColorPool::GreyScale;
    QTest::newRow("RandomRGB") << "RandomRGB" << ColorPool::RandomRGB;
    QTest::newRow("list") << "List:#234,Red,blue,#ff8800" << ColorPool::ColorList;
}

void TestColorPool::descriptions()
{
    QFETCH(QString, description);
    QFETCH(ColorPool::PoolType, type);
    ColorPool pool(description);
    QCOMPARE(pool.getType(), type);
}

void TestColorPool::rejectedDescriptions_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");
    // The message quotes the description in lower case, so RandomHues comes back as randomhues.
    QTest::newRow("unknown word") << "RandomHues"
        << "Could not understand the color pool: randomhues. Try: RandomHue, RandomRGB, GrayScale, "
           "Image:test.png, List:#234,Red,Blue";
    QTest::newRow("empty") << ""
        << "Could not understand the color pool: . Try: RandomHue, RandomRGB, GrayScale, "
           "Image:test.png, List:#234,Red,Blue";
    QTest::newRow("empty list entry") << "List:#234,,Red"
        << "Could not parse color in colorlist: #234,,red";
    QTest::newRow("unknown colour word") << "list:red,Reddish,blue"
        << "Could not parse color in colorlist: red,reddish,blue";
    QTest::newRow("empty list") << "list:" << "Could not parse color in colorlist: ";
}

void TestColorPool::rejectedDescriptions()
{
    QFETCH(QString, description);
    QFETCH(QString, message);
    QCOMPARE(failureOf(description), message);
}

void TestColorPool::imageFailures()
{
    ScratchDirectory scratch;
    // The relative name is resolved against the current directory, here the scratch folder, and
    // reported as an absolute path.
    QCOMPARE(failureOf("image:missing.png"), "Could not open file: " + scratch.path("missing.png"));

    // The whole description is lower-cased, the file name included.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(scratch.path("Texture.png")));
    // This needs a file system that tells upper from lower case: Texture.png exists at this point,
    // but texture.png does not.
    QCOMPARE(failureOf("Image:Texture.png"), "Could not open file: " + scratch.path("texture.png"));
    QVERIFY(image.save(scratch.path("texture.png")));
    QCOMPARE(failureOf("Image:Texture.png"), QString());

    // Not an image: the pool fails after loading, without leaking the image.
    QFile junk(scratch.path("junk.png"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not an image at all");
    junk.close();
    QCOMPARE(failureOf("image:junk.png"), "Could not parse image file: " + scratch.path("junk.png"));
}

void TestColorPool::hueDraws()
{
    Oracle oracle;
    ColorPool pool("randomhue");
    for (int i = 0; i < 3000; ++i) {
        const QColor color = pool.drawColor();
        QCOMPARE(color.spec(), QColor::Hsv);
        // The bound given to getInt is itself a possible result, so 359 covers the hues 0 to 359.
        QCOMPARE(color.hsvHue(), oracle.stream.getInt(359));
        QCOMPARE(color.hsvSaturation(), 255);
        QCOMPARE(color.value(), 255);
        QCOMPARE(color.alpha(), 255);
    }
}

void TestColorPool::greyDraws()
{
    Oracle oracle;
    ColorPool pool("grayscale");
    for (int i = 0; i < 500; ++i) {
        const QColor color = pool.drawColor();
        QCOMPARE(color.spec(), QColor::Hsv);
        // Qt reports hue -1 for a colour without hue, so a grey must not come back with hue 0.
        QCOMPARE(color.hsvHue(), -1);
        QCOMPARE(color.hsvSaturation(), 0);
        QCOMPARE(color.value(), oracle.stream.getInt(255));
    }
}

void TestColorPool::rgbDraws()
{
    Oracle oracle;
    ColorPool pool("randomrgb");
    for (int i = 0; i < 500; ++i) {
        const QColor color = pool.drawColor();
        QCOMPARE(color.spec(), QColor::Hsv);
        // The three draws stand in separate statements because C++ leaves the evaluation order of
        // function arguments open; inside the qRgb call they could swap channels.
        const int red = oracle.stream.getInt(255);
        const int green = oracle.stream.getInt(255);
        const int blue = oracle.stream.getInt(255);
        QCOMPARE(color.rgb(), qRgb(red, green, blue));
    }
}

void TestColorPool::imageDraws()
{
    ScratchDirectory scratch;
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(40 * x, 100 * y, 7));
    QVERIFY(image.save(scratch.path("pixels.png")));

    Oracle oracle;
    ColorPool pool("image:pixels.png");
    QCOMPARE(pool.getType(), ColorPool::Image);
    for (int i = 0; i < 200; ++i) {
        const QColor color = pool.drawColor();
        QCOMPARE(color.spec(), QColor::Hsv);
        // The column is drawn before the row. The bounds are the last indices, 2 for three columns
        // and 1 for two rows.
        const int x = oracle.stream.getInt(2);
        const int y = oracle.stream.getInt(1);
        QCOMPARE(color.rgb(), qRgb(40 * x, 100 * y, 7));
    }
}

void TestColorPool::listDraws()
{
    ColorPool single("list:#234");
    for (int i = 0; i < 20; ++i)
        QCOMPARE(single.drawColor().rgb(), qRgb(0x22, 0x33, 0x44));

    // Building and using the first pool may have moved the stream on, so it is restarted to match
    // the fresh oracle.
    RandomSources::setSeed(Seed);
    Oracle oracle;
    const QVector<QColor> written = {QColor("#234"), QColor("red"), QColor("blue")};
    ColorPool pool("list:#234,Red,BLUE");
    for (int i = 0; i < 300; ++i) {
        const QColor color = pool.drawColor();
        // QColor equality also compares the colour model, so list colours must stay as written and
        // not be turned into HSV.
        QCOMPARE(color, written[oracle.stream.getInt(2)]);
        QCOMPARE(color.spec(), QColor::Rgb);
    }
}

void TestColorPool::drawsComeFromTheColourStreamOnly()
{
    ColorPool pool("randomhue");
    QVector<int> first;
    for (int i = 0; i < 50; ++i) {
        RandomSources::geometry->getInt(); // geometry draws must not shift colours
        first << pool.drawColor().hsvHue();
    }
    // The pool built above is used again: reseeding alone must replay its 50 hues, even though no
    // geometry draws are mixed in this time.
    RandomSources::setSeed(Seed);
    for (int i = 0; i < 50; ++i)
        QCOMPARE(pool.drawColor().hsvHue(), first[i]);
}

QTEST_MAIN(TestColorPool)
#include "tst_colorpool.moc"
