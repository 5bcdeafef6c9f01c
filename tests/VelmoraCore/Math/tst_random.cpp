/*
 * Compares the project's random numbers, word by word, with std::mt19937 given the same seed.
 * Bounded integers, doubles, points, permutations and table reads are built from those words, so
 * the helpers below rebuild each rule from the reference. Both the value and the number of words
 * consumed matter, since one extra draw shifts whatever follows. The global streams, the point
 * tables and the C library generator are shared by the whole process, which makes the order of
 * some tests significant.
 */
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <random>

#include "Ramifex/Model/RandomSources.h"
#include "VelmoraCore/Math/MersenneTwister.h"
#include "VelmoraCore/Math/RandomNumberGenerator.h"

using Ramifex::Model::RandomSources;
using VelmoraCore::Math::MersenneTwister;
using VelmoraCore::Math::RandomNumberGenerator;
using VelmoraCore::Math::Vector3f;

// The standard library's MT19937 is the reference for every draw below.
namespace {

// Finds the smallest value of the form 2^k - 1 that is not below n. For n = 5, m grows 1, 2, 4, 8
// and the mask is 7; for n = 0 the loop does not run and the mask is 0.
std::uint32_t maskFor(std::uint32_t n)
{
    std::uint32_t m = 1;
    while (m - 1 < n && m != 0)
        m <<= 1;
    return m - 1; // 0xffffffff once m overflowed
}

// The bound n is inclusive. With n = 5 the mask leaves 0 to 7, and 6 and 7 are drawn again rather
// than folded back, which keeps the values equally likely. Rejected words still count as consumed.
std::uint32_t referenceBounded(std::mt19937& ref, std::uint32_t n)
{
    const std::uint32_t mask = maskFor(n);
    std::uint32_t drawn;
    do {
        drawn = ref() & mask;
    } while (drawn > n);
    return drawn;
}

// Maps word 0 to -1 and the largest word to 1. The arithmetic stays in double and is narrowed
// once, at the end, so that the float matches exactly.
float referenceSignedUnit(std::mt19937& ref)
{
    return float(2 * (ref() / 4294967295.0) - 1);
}

// The caller owns the returned stream.
RandomNumberGenerator* seededStream(int seed)
{
    auto* stream = new RandomNumberGenerator();
    stream->setSeed(seed);
    return stream;
}

} // namespace

class TestRandom : public QObject {
    Q_OBJECT
private slots:
    // First, before anything draws from the global streams.
    void globalStreamsStartSeededWithZero();
    void twisterMatchesReference_data();
    void twisterMatchesReference();
    void boundedDrawsMaskAndReject_data();
    void boundedDrawsMaskAndReject();
    void boundedDrawOfZeroTakesOneWord();
    void doublesAreWordsOverTheFullRange();
    void reseedingRestartsTheSequence();
    void discAndBallDrawsFollowTheirOrder();
    void discAndBallPointsStayInside();
    void permutations_data();
    void permutations();
    void tableReadsWrapAtTheTableSize();
    void cLibraryGenerator();
    void sourcesReseedBothStreams();
};

void TestRandom::globalStreamsStartSeededWithZero()
{
    std::mt19937 ref(0);
    const std::uint32_t first = ref();
    // The streams must be separate: with one shared generator, the second check would see the
    // second word of the sequence.
    QCOMPARE(RandomSources::geometry->getInt(), int(first));
    QCOMPARE(RandomSources::color->getInt(), int(first));
}

void TestRandom::twisterMatchesReference_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("0") << 0u;
    QTest::newRow("1") << 1u;
    QTest::newRow("4357") << 4357u;
    QTest::newRow("5489, the reference default") << 5489u;
    QTest::newRow("all bits") << 0xffffffffu;
}

void TestRandom::twisterMatchesReference()
{
    QFETCH(quint32, seed);
    std::mt19937 ref(seed);
    MersenneTwister mt(seed);
    RandomNumberGenerator stream;
    // The seed 0xffffffff arrives here as -1, and the stream has to use the same 32 bits for it.
    stream.setSeed(int(seed));
    // Well past the first regeneration of the 624-word state.
    for (int i = 0; i < 2000; ++i) {
        const std::uint32_t expected = ref();
        QCOMPARE(mt.randInt(), expected);
        QCOMPARE(stream.getInt(), int(expected));
    }
}

void TestRandom::boundedDrawsMaskAndReject_data()
{
    QTest::addColumn<quint32>("n");
    QTest::newRow("1") << 1u;
    QTest::newRow("5") << 5u;
    // 255 is its own mask, so no word is rejected. The next row needs the mask 511 and rejects 257
    // to 511, almost half of the draws.
    QTest::newRow("255, a full mask") << 255u;
    QTest::newRow("256, just above a mask") << 256u;
    QTest::newRow("359, hues") << 359u;
    QTest::newRow("10000, table positions") << 10000u;
    QTest::newRow("2^31 - 1") << 0x7fffffffu;
    QTest::newRow("2^32 - 1") << 0xffffffffu;
}

void TestRandom::boundedDrawsMaskAndReject()
{
    QFETCH(quint32, n);
    std::mt19937 ref(77);
    MersenneTwister mt(77);
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t got = mt.randInt(n);
        QCOMPARE(got, referenceBounded(ref, n));
        QVERIFY(got <= n);
    }
    QCOMPARE(mt.randInt(), std::uint32_t(ref())); // consumed exactly the same words
}

void TestRandom::boundedDrawOfZeroTakesOneWord()
{
    std::mt19937 ref(9);
    // Skips one word in the reference, because a draw bounded by 0 has just one possible result
    // but still advances the stream.
    ref();
    RandomNumberGenerator stream;
    stream.setSeed(9);
    QCOMPARE(stream.getInt(0), 0);
    QCOMPARE(stream.getInt(), int(ref()));
}

void TestRandom::doublesAreWordsOverTheFullRange()
{
    std::mt19937 ref(3);
    RandomNumberGenerator stream;
    stream.setSeed(3);
    // The divisor is 2^32 - 1, not 2^32, so the largest word gives exactly 1.0 and both ends of
    // the range can occur.
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(stream.getDouble(), ref() / 4294967295.0);
}

void TestRandom::reseedingRestartsTheSequence()
{
    RandomNumberGenerator a, b;
    a.setSeed(42);
    b.setSeed(42);
    QVector<int> first;
    // 700 draws use more than the 624 words of one state block, so the reseeding below has to
    // reset the read position as well as the state. Interleaving a and b also shows that they
    // share nothing.
    for (int i = 0; i < 700; ++i) {
        first << a.getInt(1000);
        QCOMPARE(b.getInt(1000), first.last());
    }
    a.setSeed(42);
    for (int i = 0; i < 700; ++i)
        QCOMPARE(a.getInt(1000), first[i]);
    QCOMPARE(a.getSeed(), 42);
}

void TestRandom::discAndBallDrawsFollowTheirOrder()
{
    std::mt19937 ref(11);
    RandomNumberGenerator stream;
    stream.setSeed(11);
    for (int i = 0; i < 200; ++i) {
        Vector3f expected;
        do {
            // The order of the draws is part of the contract: y comes before x, and a rejected
            // pair is thrown away whole. Swapping the two lines would mirror the points.
            expected.y = referenceSignedUnit(ref);
            expected.x = referenceSignedUnit(ref);
        } while (expected.x * expected.x + expected.y * expected.y > 1);
        QCOMPARE(stream.getUniform2D(), expected);
    }
    // Continues with the same reference and stream, so the disc loop must have consumed equal
    // numbers of words. Here the order is z, y, x.
    for (int i = 0; i < 200; ++i) {
        Vector3f expected;
        do {
            expected.z = referenceSignedUnit(ref);
            expected.y = referenceSignedUnit(ref);
            expected.x = referenceSignedUnit(ref);
        } while (expected.sqrLength() > 1);
        QCOMPARE(stream.getUniform3D(), expected);
    }
}

void TestRandom::discAndBallPointsStayInside()
{
    RandomNumberGenerator stream;
    stream.setSeed(5);
    double sumX = 0;
    for (int i = 0; i < 20000; ++i) {
        const Vector3f disc = stream.getUniform2D();
        QCOMPARE(disc.z, 0.f);
        // The margin covers rounding: a point accepted with float arithmetic can lie slightly over
        // 1 when the sum is redone in double.
        QVERIFY(double(disc.x) * disc.x + double(disc.y) * disc.y <= 1.0 + 1e-6);
        const Vector3f ball = stream.getUniform3D();
        QVERIFY(ball.sqrLength() <= 1);
        sumX += disc.x + ball.x;
    }
    // 40000 values with a spread of roughly 0.47 give a mean with a standard error near 0.0024, so
    // the limit leaves about eight times that.
    QVERIFY(qAbs(sumX / 40000) < 0.02); // centred, not skewed to one side
}

void TestRandom::permutations_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("fifty") << 50;
}

void TestRandom::permutations()
{
    QFETCH(int, n);
    std::mt19937 ref(13);
    std::vector<std::pair<double, int>> keyed;
    // One key is drawn per index, in index order; sorting by key then yields the permutation. A
    // stable sort keeps the lower index first if two keys are equal.
    for (int i = 0; i < n; ++i)
        keyed.emplace_back(ref() / 4294967295.0, i);
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    QVector<int> expected;
    for (auto& entry : keyed)
        expected << entry.second;

    RandomNumberGenerator stream;
    stream.setSeed(13);
    const QVector<int> got = stream.getRandomIndices(n);
    QCOMPARE(got, expected);
    // Sorted, the result must read 0 to n - 1, which proves that no index is missing or repeated.
    QVector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i)
        QCOMPARE(sorted[i], i);
}

void TestRandom::tableReadsWrapAtTheTableSize()
{
    const int tableSize = 10000;
    // The shared tables are filled by the first stream that reads them.
    QScopedPointer<RandomNumberGenerator> filler(seededStream(21));
    QScopedPointer<RandomNumberGenerator> oracle(seededStream(21));
    QVector<Vector3f> table(tableSize);
    for (Vector3f& point : table)
        point = oracle->getUniform2D();
    // A new stream starts at position 0 and advances before it reads, so its first read is entry
    // 1, not entry 0.
    QCOMPARE(filler->getUniform2DFromTable(), table[1]);
    QCOMPARE(filler->getUniform2DFromTable(), table[2]);

    // A seed whose first position draw is the largest one allowed: the
    // table size itself.
    int seed = 0;
    for (;; ++seed) {
        // Braces are required: with parentheses this would declare a function called ref.
        std::mt19937 ref{std::uint32_t(seed)};
        if (referenceBounded(ref, tableSize) == std::uint32_t(tableSize))
            break;
    }
    QScopedPointer<RandomNumberGenerator> stream(seededStream(seed));
    stream->randomizeUniformCounter();
    // The step from 10000 has to restart at 0. Taking 10001 modulo the table size would give entry
    // 1 instead.
    QCOMPARE(stream->getUniform2DFromTable(), table[0]);
    QCOMPARE(stream->getUniform2DFromTable(), table[1]);

    // One step before the end, the next read is the last entry, then wraps.
    QScopedPointer<RandomNumberGenerator> nearEnd(seededStream(21));
    // These 9999 reads return entries 1 to 9999, so the read after the loop is the one that wraps.
    for (int i = 0; i < tableSize - 1; ++i)
        nearEnd->getUniform2DFromTable();
    QCOMPARE(nearEnd->getUniform2DFromTable(), table[0]);

    for (int i = 0; i < 3 * tableSize; ++i)
        QVERIFY(stream->getUniform3DFromTable().sqrLength() <= 1);
}

void TestRandom::cLibraryGenerator()
{
    RandomNumberGenerator stream;
    stream.setSeed(17);
    stream.useCLibraryGenerator();
    QVERIFY(!stream.usesMersenneTwister());
    // The stream shares the process-wide C generator: take the expected
    // numbers first, then restart the generator through the stream.
    std::srand(17);
    const int expectedWord = std::rand();
    // The bound 6 is inclusive, hence the remainder by 7.
    const int expectedBounded = std::rand() % 7;
    const double expectedDouble = std::rand() / 2147483647.0;
    stream.setSeed(17);
    QCOMPARE(stream.getInt(), expectedWord);
    QCOMPARE(stream.getInt(6), expectedBounded);
    QCOMPARE(stream.getDouble(), expectedDouble);
    QCOMPARE(stream.getInt(-1), 0); // an empty range, not a division by zero
    // Adding 1 to this bound would overflow an int, so the largest bound is a case of its own.
    QVERIFY(stream.getInt(2147483647) >= 0);

    stream.useMersenneTwister();
    QVERIFY(stream.usesMersenneTwister());
    std::mt19937 ref(17);
    // The first word after switching back must be the first for seed 17, untouched by the C
    // library draws.
    QCOMPARE(stream.getInt(), int(ref()));
}

void TestRandom::sourcesReseedBothStreams()
{
    // Moves one stream ahead of the other, so equal results afterwards can come only from
    // reseeding both.
    RandomSources::geometry->getInt();
    RandomSources::setSeed(123);
    std::mt19937 ref(123);
    const int first = int(ref());
    QCOMPARE(RandomSources::geometry->getInt(), first);
    QCOMPARE(RandomSources::color->getInt(), first);
    QVERIFY(RandomSources::geometry != RandomSources::color);
}

QTEST_MAIN(TestRandom)
#include "tst_random.moc"
