/*
 * Checks the conversion from hue in degrees, with saturation and value from 0 to 1, to red, green
 * and blue. The hue is divided into sectors of 60 degrees, and the rows cover the six sectors,
 * wrapping above 360 and hues that have no sector. A failure yields black and one warning, so both
 * the colour and the log are compared.
 */
#include <QtTest>

#include "VelmoraCore/Misc/ColorUtils.h"
#include "support/CapturingLogger.h"

using VelmoraCore::Math::Vector3f;
using VelmoraCore::Misc::ColorUtils;
using RamifexTest::CapturingLogger;

Q_DECLARE_METATYPE(VelmoraCore::Math::Vector3f)

class TestColorUtils : public QObject {
    Q_OBJECT
private slots:
    void hsvToRgb_data();
    void hsvToRgb();
    void greysForEveryHue();
};

void TestColorUtils::hsvToRgb_data()
{
    QTest::addColumn<float>("hue");
    QTest::addColumn<float>("saturation");
    QTest::addColumn<float>("value");
    QTest::addColumn<Vector3f>("rgb");
    QTest::addColumn<bool>("warns");

    QTest::newRow("red") << 0.f << 1.f << 1.f << Vector3f(1, 0, 0) << false;
    QTest::newRow("yellow") << 60.f << 1.f << 1.f << Vector3f(1, 1, 0) << false;
    QTest::newRow("green") << 120.f << 1.f << 1.f << Vector3f(0, 1, 0) << false;
    QTest::newRow("muted cyan") << 180.f << 0.5f << 0.8f << Vector3f(0.4f, 0.8f, 0.8f) << false;
    QTest::newRow("blue") << 240.f << 1.f << 1.f << Vector3f(0, 0, 1) << false;
    QTest::newRow("magenta") << 300.f << 1.f << 1.f << Vector3f(1, 0, 1) << false;
    QTest::newRow("pinkish red, last sector") << 330.f << 1.f << 1.f << Vector3f(1, 0, 0.5f) << false;
    QTest::newRow("360 wraps to red") << 360.f << 1.f << 1.f << Vector3f(1, 0, 0) << false;
    // 420 / 60 is 7, and 7 modulo 6 selects sector 1, the same as hue 60.
    QTest::newRow("420 wraps once") << 420.f << 1.f << 1.f << Vector3f(1, 1, 0) << false;
    QTest::newRow("dark orange") << 30.f << 1.f << 0.5f << Vector3f(0.5f, 0.25f, 0) << false;
    // -30 / 60 is -0.5, which truncates to sector 0 with a fraction of -0.5. Green is then 1 - (1
    // + 0.5) = -0.5, and it is not clamped.
    QTest::newRow("-30 stays in sector 0") << -30.f << 1.f << 1.f << Vector3f(1, -0.5f, 0) << false;
    // Truncation gives sector -1 here, which matches no case.
    QTest::newRow("-60 fails") << -60.f << 0.5f << 0.5f << Vector3f(0, 0, 0) << true;
    QTest::newRow("-100 fails") << -100.f << 1.f << 1.f << Vector3f(0, 0, 0) << true;
    QTest::newRow("-360 is sector 0 again") << -360.f << 0.f << 0.5f << Vector3f(0.5f, 0.5f, 0.5f) << false;
    QTest::newRow("not a number fails") << std::nanf("") << 1.f << 1.f << Vector3f(0, 0, 0) << true;
    // Converting a float this large to int is undefined in C++, so it has to be rejected before
    // the conversion.
    QTest::newRow("beyond any int fails") << -1e30f << 1.f << 1.f << Vector3f(0, 0, 0) << true;
}

void TestColorUtils::hsvToRgb()
{
    QFETCH(float, hue);
    QFETCH(float, saturation);
    QFETCH(float, value);
    QFETCH(Vector3f, rgb);
    QFETCH(bool, warns);
    CapturingLogger capture;
    const Vector3f got = ColorUtils::HSVtoRGB(hue, saturation, value);
    QVERIFY2((got - rgb).length() < 1e-6f,
             qPrintable(QString("(%1, %2, %3)").arg(got.x).arg(got.y).arg(got.z)));
    QCOMPARE(capture.warnings(), warns ? QStringList{"ColorUtils::HSVtoRGB failed"} : QStringList{});
}

void TestColorUtils::greysForEveryHue()
{
    CapturingLogger capture;
    for (int hue = 0; hue <= 360; ++hue) {
        // With zero saturation the three channels equal the value, whatever the sector. The last
        // hue, 360.5, also covers the wrapped range.
        const Vector3f got = ColorUtils::HSVtoRGB(hue + 0.5f, 0, 0.3f);
        QCOMPARE(got, Vector3f(0.3f, 0.3f, 0.3f));
    }
    QVERIFY(capture.messages().isEmpty());
}

QTEST_MAIN(TestColorUtils)
#include "tst_colorutils.moc"
