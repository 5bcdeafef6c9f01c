/*
 * Writes a settings file by hand, opens a main window through a WindowFixture and compares the
 * window's position and size with the rectangle expected for that text. The data function pairs
 * each settings text with its rectangle. Some expectations are computed from the primary screen's
 * available area, so they follow the screen in use. The file has to be written before the fixture
 * is constructed, because the window takes its geometry from it while opening.
 */
#include "WindowFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QtTest>

using RamifexTest::WindowFixture;

// The main window opens where the settings store says, as far as the
// stored values read and fit the screen.
class TestWindowGeometry : public QObject {
    Q_OBJECT
private slots:
    void storedGeometryIsKeptOnTheScreen_data();
    void storedGeometryIsKeptOnTheScreen();
};

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Writes the settings file as a user, or another program, may have left it.
void writeSettingsFile(const QByteArray& lines)
{
    // A default QSettings takes its file name from the application's own identity, so this is the
    // file that other default QSettings objects read.
    const QString name = QSettings().fileName();
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
    // In the INI format, keys without a group belong to the General section, so pos and size are
    // read back as plain top-level keys.
    file.write("[General]\n" + lines);
}

} // namespace

void TestWindowGeometry::storedGeometryIsKeptOnTheScreen_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("geometry");
    const QRect screen = screenArea();
    const QRect defaults(200, 200, 1024, 800);
    QTest::newRow("fits: kept") << QByteArray("pos=@Point(120 90)\nsize=@Size(900 700)\n")
                                << QRect(120, 90, 900, 700);
    QTest::newRow("absent: defaults") << QByteArray() << defaults;
    // Position and size are judged apart: the position falls back to 200, 200 while the readable
    // size stays.
    QTest::newRow("position on no screen") << QByteArray("pos=@Point(-100000 -100000)\nsize=@Size(900 700)\n")
                                           << QRect(200, 200, 900, 700);
    // The size is the largest int, so adding the position of 120 to it would overflow.
    QTest::newRow("largest size") << QByteArray("pos=@Point(120 90)\nsize=@Size(2147483647 2147483647)\n")
                                  << screen;
    // On a 1280 by 1024 screen at the origin this expects 1280 - 900 = 380 and 1024 - 700 = 324,
    // with the size unchanged.
    QTest::newRow("past the screen's far corner: moved in")
        << QByteArray("pos=@Point(1000 900)\nsize=@Size(900 700)\n")
        << QRect(screen.x() + screen.width() - 900, screen.y() + screen.height() - 700, 900, 700);
    QTest::newRow("values that do not read") << QByteArray("pos=banana\nsize=@Size(wide tall)\n") << defaults;
    QTest::newRow("values of another kind") << QByteArray("pos=@Size(3 4)\nsize=@Rect(1 2 3 4)\n") << defaults;
    QTest::newRow("negative size") << QByteArray("pos=@Point(120 90)\nsize=@Size(-5 -5)\n")
                                   << QRect(120, 90, 1024, 800);
}

void TestWindowGeometry::storedGeometryIsKeptOnTheScreen()
{
    QFETCH(QByteArray, settings);
    QFETCH(QRect, geometry);
    // The table's pixels assume a screen that holds the default window.
    if (!screenArea().contains(QRect(200, 200, 1024, 800)) || !screenArea().contains(QRect(120, 90, 900, 700)))
        QSKIP("needs a screen of at least 1224 by 1000 pixels");
    writeSettingsFile(settings);
    WindowFixture fixture;
    QCOMPARE(QRect(fixture.window->pos(), fixture.window->size()), geometry);
}

RAMIFEX_WINDOW_TEST_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
