/*
 * Checks the two sampler classes against values worked out by hand and against a second random
 * stream. The mapping tests call static functions of Sampler on table points and on a grid. The
 * set tests hand a sampler a seeded stream, call prepareSamples before reading anything, and then
 * look at strata, index limits or exact values. Where exact values matter, a reference stream with
 * the same seed replays the draws, so a change in the number or order of draws fails the test.
 */
#include "VelmoraCore/GLEngine/ProgressiveStratifiedSampler.h"
#include "VelmoraCore/GLEngine/StratifiedSampler.h"
#include "VelmoraCore/Math/RandomNumberGenerator.h"

#include <QtTest>

#include <cmath>
#include <functional>

using namespace VelmoraCore::GLEngine;
using VelmoraCore::Math::RandomNumberGenerator;
using VelmoraCore::Math::Vector3f;

namespace {
constexpr int seed = 1234;

void seedStream(RandomNumberGenerator& stream)
{
    stream.setSeed(seed);
}

// The samplers report a bad index by throwing an int. Another int gives false, as does a call that
// returns normally; an exception of another type passes through to the test.
bool throwsOne(const std::function<void()>& call)
{
    try {
        call();
    } catch (int code) {
        return code == 1;
    }
    return false;
}

// The tolerance is absolute because many expected coordinates are 0. QCOMPARE's float comparison
// is relative and would reject a rounding rest such as 4e-8 against 0.
bool near(float a, float b)
{
    return std::fabs(a - b) < 1e-5f;
}
} // namespace

// The samplers' square-to-sphere and square-to-disc mappings, the strata
// they jitter in and the order in which they draw from the worker's stream.
class TestSamplers : public QObject {
    Q_OBJECT
private slots:
    void sphereMapping_data();
    void sphereMapping();
    void diskMapping_data();
    void diskMapping();
    void mappingsStayOnSphereAndInDisk();
    void stratifiedSetsCoverEveryStratumOnce_data();
    void stratifiedSetsCoverEveryStratumOnce();
    void stratifiedDrawOrder();
    void progressiveSamplesFollowThePermutation();
};

void TestSamplers::sphereMapping_data()
{
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    // At u = 0 the height is 1 - 2u = 1 and the circle around the axis has radius 0, so v has no
    // effect.
    QTest::newRow("top, any v") << 0.0 << 0.37 << 0.0f << 0.0f << 1.0f;
    QTest::newRow("equator at angle 0") << 0.5 << 0.0 << 1.0f << 0.0f << 0.0f;
    QTest::newRow("equator a quarter turn on") << 0.5 << 0.25 << 0.0f << 1.0f << 0.0f;
    QTest::newRow("bottom") << 1.0 << 0.8 << 0.0f << 0.0f << -1.0f;
}

void TestSamplers::sphereMapping()
{
    QFETCH(double, u);
    QFETCH(double, v);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    const Vector3f p = Sampler::uniformSphereSample(u, v);
    QVERIFY2(near(p.x, x) && near(p.y, y) && near(p.z, z),
             qPrintable(QString("(%1, %2, %3)").arg(p.x).arg(p.y).arg(p.z)));
}

void TestSamplers::diskMapping_data()
{
    QTest::addColumn<float>("u");
    QTest::addColumn<float>("v");
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("radius");
    // The quarter turn is 0.785375, so the angles fall slightly short of
    // the multiples of pi/4.
    QTest::newRow("centre") << 0.5f << 0.5f << 0.0f << 0.0f;
    // Here a = 1 and b = 0, and the expected angle is 8 x 0.785375 = 6.283 instead of 0. Its sine
    // is about -0.000185, more than the tolerance of 1e-5, so the row tells the two branches
    // apart.
    QTest::newRow("right edge, b = 0 counts as b <= 0") << 1.0f << 0.5f << 8 * 0.785375f << 1.0f;
    QTest::newRow("top-right corner") << 1.0f << 1.0f << 0.785375f << 1.0f;
    QTest::newRow("top edge") << 0.5f << 1.0f << 2 * 0.785375f << 1.0f;
    QTest::newRow("left edge") << 0.0f << 0.5f << 4 * 0.785375f << 1.0f;
    QTest::newRow("bottom edge") << 0.5f << 0.0f << 6 * 0.785375f << 1.0f;
    // The square is stretched to -1..1 first: a = 0.5 and b = 0.1. The radius is a, and the angle
    // is b / a = 0.2 of the quarter turn.
    QTest::newRow("halfway right, slightly up") << 0.75f << 0.55f << 0.2f * 0.785375f << 0.5f;
}

void TestSamplers::diskMapping()
{
    QFETCH(float, u);
    QFETCH(float, v);
    QFETCH(float, angle);
    QFETCH(float, radius);
    const Vector3f p = Sampler::concentricDiskSample(u, v);
    QCOMPARE(p.z, 0.0f);
    QVERIFY2(near(p.x, radius * std::cos(angle)) && near(p.y, radius * std::sin(angle)),
             qPrintable(QString("(%1, %2)").arg(p.x).arg(p.y)));
}

void TestSamplers::mappingsStayOnSphereAndInDisk()
{
    for (int i = 0; i <= 20; i++)
        for (int j = 0; j <= 20; j++) {
            // The grid includes both ends, 0 and 1, and at i = j = 10 the disc's centre, where b /
            // a would be 0 / 0. A NaN length fails these checks too, since comparisons with NaN
            // are false.
            const Vector3f s = Sampler::uniformSphereSample(i / 20.0, j / 20.0);
            QVERIFY(std::fabs(s.length() - 1) < 1e-5f);
            const Vector3f d = Sampler::concentricDiskSample(i / 20.0f, j / 20.0f);
            QVERIFY(d.length() <= 1 + 1e-6f);
        }
}

void TestSamplers::stratifiedSetsCoverEveryStratumOnce_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("ao");
    QTest::newRow("1 x 1, one occlusion ray") << 1 << 1;
    QTest::newRow("2 x 2: one per quadrant") << 2 << 1;
    QTest::newRow("3 x 3, 2 x 2 occlusion rays each") << 3 << 2;
    // With ao = 0 the occlusion set is empty: the band loop does not run, and index 0 must already
    // throw.
    QTest::newRow("2 x 2 without occlusion") << 2 << 0;
}

void TestSamplers::stratifiedSetsCoverEveryStratumOnce()
{
    QFETCH(int, n);
    QFETCH(int, ao);
    RandomNumberGenerator stream;
    seedStream(stream);
    StratifiedSampler sampler(&stream);
    sampler.prepareSamples(n, ao);

    QVector<int> hits(n * n, 0);
    for (int k = 0; k < n * n; k++) {
        const Vector3f s = sampler.getPixelSample(k);
        QVERIFY(s.x >= -0.5f && s.x < 0.5f && s.y >= -0.5f && s.y < 0.5f);
        QCOMPARE(s.z, 1.0f);
        // The samples come shuffled, so the test finds the stratum from the position instead of
        // from k. With n = 3, s.x = 0.1 gives int(0.6 x 3) = column 1. The range check comes first
        // because i and j index hits.
        const int i = int((s.x + 0.5f) * n), j = int((s.y + 0.5f) * n);
        hits[i * n + j]++;
        QVERIFY(sampler.getLensSample(k).length() <= 1);
    }
    QCOMPARE(hits, QVector<int>(n * n, 1));

    // Occlusion directions stay in row order: entry i x m + j lies in the
    // band of heights that stratum row i maps to.
    const int m = n * ao;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++) {
            // Height is 1 - 2u with u between i / m and (i + 1) / m. For n = 3 and ao = 2, m is 6
            // and row 0 covers heights from 2/3 to 1.
            const float z = sampler.getAODirection(i * m + j).z;
            QVERIFY(z <= 1 - 2.0f * i / m + 1e-6f && z >= 1 - 2.0f * (i + 1) / m - 1e-6f);
        }

    QVERIFY(throwsOne([&] { sampler.getPixelSample(n * n); }));
    QVERIFY(throwsOne([&] { sampler.getLensSample(n * n); }));
    QVERIFY(throwsOne([&] { sampler.getAODirection(m * m); }));
}

void TestSamplers::stratifiedDrawOrder()
{
    // One pixel of one sample: occlusion u, v, then pixel x, y, then lens
    // a, b, then one draw for each of the two shuffles.
    RandomNumberGenerator stream, reference;
    seedStream(stream);
    seedStream(reference);
    StratifiedSampler sampler(&stream);
    sampler.prepareSamples(1, 1);
    double draws[9];
    for (double& draw : draws)
        draw = reference.getDouble();

    const Vector3f ao = Sampler::uniformSphereSample(draws[0], draws[1]);
    QCOMPARE(sampler.getAODirection(0), ao);
    QCOMPARE(sampler.getPixelSample(0), Vector3f(float(draws[2] - 0.5), float(draws[3] - 0.5), 1));
    QCOMPARE(sampler.getLensSample(0), Sampler::concentricDiskSample(float(draws[4]), float(draws[5])));
    // The sampler has used draws 0 to 7, so its stream must now give the ninth number; this
    // catches a draw too many or too few.
    QCOMPARE(stream.getDouble(), draws[8]);

    // The clone has the same type but no prepared samples, so reading it before its own
    // prepareSamples throws.
    const auto clone = sampler.clone(&reference);
    QVERIFY(dynamic_cast<StratifiedSampler*>(clone.get()));
    QVERIFY(throwsOne([&] { clone->getPixelSample(0); }));
}

void TestSamplers::progressiveSamplesFollowThePermutation()
{
    RandomNumberGenerator stream, reference;
    seedStream(stream);
    seedStream(reference);
    const QVector<int> strata = {2, 0, 3, 1};
    ProgressiveStratifiedSampler sampler(&stream, strata);
    sampler.prepareSamples(2, 1);

    // Index 0: the pixel takes stratum 4 - 2 - 1 = 1 (column 0, row 1), the
    // lens stratum 2 (column 1, row 0). Occlusion index 3 of a 2 x 2 set:
    // column 3 mod 2, row 3 div 2.
    const Vector3f pixel = sampler.getPixelSample(0);
    const Vector3f lens = sampler.getLensSample(0);
    const Vector3f ao = sampler.getAODirection(3);
    // Each getter takes two numbers at the moment it is called. The calls above therefore have to
    // stay in the order pixel, lens, occlusion for d[0] to d[5] to match.
    double d[6];
    for (double& draw : d)
        draw = reference.getDouble();
    QCOMPARE(pixel, Vector3f(float(d[0] / 2 - 0.5), float(0.5 + d[1] / 2 - 0.5), 1));
    QCOMPARE(lens, Sampler::concentricDiskSample(float(0.5 + d[2] / 2), float(d[3] / 2)));
    QCOMPARE(ao, Sampler::uniformSphereSample(0.5 + d[4] / 2, 0.5 + d[5] / 2));

    QVERIFY(throwsOne([&] { sampler.getPixelSample(4); }));
    QVERIFY(throwsOne([&] { sampler.getAODirection(4); }));

    // A clone keeps the permutation: on an equally seeded stream it repeats
    // the samples.
    RandomNumberGenerator other;
    seedStream(other);
    const auto clone = sampler.clone(&other);
    clone->prepareSamples(2, 1);
    // This holds because the pixel sample is again the first reading and prepareSamples takes no
    // numbers from the stream.
    QCOMPARE(clone->getPixelSample(0), pixel);
}

QTEST_APPLESS_MAIN(TestSamplers)
#include "tst_samplers.moc"
