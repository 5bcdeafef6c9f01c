/*
 * Composes lists of Transformation items into one and applies the result to a State, checking the
 * colour, the matrix and the fields that must pass through unchanged. The tables feed compose,
 * whose result is applied to a parent state, and the child is compared within a small tolerance.
 * Pool colours are tested apart, since they depend on the shared random source and need the same
 * seed before each run. The last tests cover the previous-state snapshot, which a child inherits
 * and each copy of a State owns for itself.
 */
#include "Ramifex/Model/ColorPool.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/State.h"
#include "Ramifex/Model/Transformation.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Ramifex::Model::ColorPool;
using Ramifex::Model::RandomSources;
using Ramifex::Model::State;
using Ramifex::Model::Transformation;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

using Items = QVector<Transformation>;
// Test columns travel through QVariant, so these types have to be declared at global scope before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Items)
Q_DECLARE_METATYPE(Vector3f)
Q_DECLARE_METATYPE(Matrix4f)

namespace {

// Radians in one degree: the rotation factories take radians, so the rows write 90 * degree.
const double degree = 3.14159265 / 180;
const double infinity = std::numeric_limits<double>::infinity();

// One transformation list, composed as the parser composes it.
Transformation compose(const Items& items)
{
    // List order matters for the matrix: "s 2" then "x 1" sends the origin to x = 1.5, the reverse
    // order to x = 0.5. An empty list gives a default Transformation that changes nothing.
    Transformation t;
    for (const Transformation& item : items)
        t.append(item);
    return t;
}

// Shifts the hue only; the 1s for saturation, brightness and alpha are neutral.
Transformation hue(float h)
{
    return Transformation::createHSV(h, 1, 1, 1);
}

QString text(Vector3f v)
{
    return QString("(%1, %2, %3)").arg(v.x, 0, 'g', 7).arg(v.y, 0, 'g', 7).arg(v.z, 0, 'g', 7);
}

// A NaN in either vector makes the comparison false and so fails the row. From 128 upwards
// neighbouring floats lie further apart than this limit, which means that such hues have to match
// exactly.
bool near(Vector3f a, Vector3f b)
{
    return (a - b).length() < 1e-5f;
}

} // namespace

class TestTransformation : public QObject {
    Q_OBJECT

private slots:
    void colorOfItems_data();
    void colorOfItems();
    void poolColorIsDrawnPerApplication();
    void mapsPoints_data();
    void mapsPoints();
    void keepsDepthsSnapshotAndSeed();
    void statesOwnTheirSnapshots();
};

void TestTransformation::colorOfItems_data()
{
    QTest::addColumn<Items>("items");
    QTest::addColumn<Vector3f>("hsv");
    QTest::addColumn<float>("alpha");

    const Transformation red = Transformation::createColor("red");
    QTest::newRow("no items") << Items{} << Vector3f(0, 1, 1) << 1.0f;
    QTest::newRow("hue 400") << Items{hue(400)} << Vector3f(40, 1, 1) << 1.0f;
    QTest::newRow("hue -30") << Items{hue(-30)} << Vector3f(330, 1, 1) << 1.0f;
    // The hue range includes both ends. 180 + 180 stays 360, 720 drops once to 360 and stops
    // there, and -720 rises to 0.
    QTest::newRow("exactly 360 stays") << Items{hue(180), hue(180)} << Vector3f(360, 1, 1) << 1.0f;
    QTest::newRow("hue 720") << Items{hue(720)} << Vector3f(360, 1, 1) << 1.0f;
    QTest::newRow("hue -720") << Items{hue(-720)} << Vector3f(0, 1, 1) << 1.0f;
    // 1e10 is 27777777 turns of 360 plus 280. Floats of that size are 1024 apart, so taking off
    // 360 at a time would not change the value and would not end; the remainder has to be computed
    // in one go.
    QTest::newRow("huge hue wraps at once") << Items{hue(1e10f)} << Vector3f(280, 1, 1) << 1.0f;
    // Infinity has no remainder, so this shift is dropped and the parent's hue is kept.
    QTest::newRow("endless hue keeps the hue") << Items{hue(float(infinity))} << Vector3f(0, 1, 1) << 1.0f;
    QTest::newRow("sat 2 is clamped") << Items{Transformation::createHSV(0, 2, 1, 1)} << Vector3f(0, 1, 1) << 1.0f;
    QTest::newRow("brightness -1 is clamped")
        << Items{Transformation::createHSV(0, 1, -1, 1)} << Vector3f(0, 1, 0) << 1.0f;
    QTest::newRow("alpha 0.5 twice") << Items{Transformation::createHSV(0, 1, 1, 0.5f),
                                              Transformation::createHSV(0, 1, 1, 0.5f)}
                                     << Vector3f(0, 1, 1) << 0.25f;
    QTest::newRow("color blue") << Items{Transformation::createColor("blue")} << Vector3f(240, 1, 1) << 1.0f;
    // A set colour replaces the parent's, and the hue shift is added afterwards wherever it stands
    // in the list. Both orders give 0 + 30.
    QTest::newRow("hue 30 then color red") << Items{hue(30), red} << Vector3f(30, 1, 1) << 1.0f;
    QTest::newRow("color red then hue 30") << Items{red, hue(30)} << Vector3f(30, 1, 1) << 1.0f;
    QTest::newRow("second colour replaces the first")
        << Items{Transformation::createColor("blue"), red} << Vector3f(0, 1, 1) << 1.0f;
    // Qt reports hue -1 for colours without one. Wrapping it would turn it into 359.
    QTest::newRow("white is a grey without hue, not wrapped")
        << Items{Transformation::createColor("white")} << Vector3f(-1, 0, 1) << 1.0f;
    QTest::newRow("colour with alpha")
        << Items{Transformation::createColor("#80ff0000")} << Vector3f(0, 1, 1) << 128 / 255.0f;
    // A blend is a weighted mean in which the present colour counts 1 and the new one its
    // strength: (0 + 1 * 240) / 2 = 120.
    QTest::newRow("red blended with blue at 1")
        << Items{Transformation::createBlend("blue", 1)} << Vector3f(120, 1, 1) << 1.0f;
    // Green at strength 1 gives (0 + 120) / 2 = 60. Had the blue blend acted first, the result
    // would be (120 + 120) / 2 = 120.
    QTest::newRow("only the last blend acts")
        << Items{Transformation::createBlend("blue", 1), Transformation::createBlend("#00ff00", 1)}
        << Vector3f(60, 1, 1) << 1.0f;
    // The hue is (0 + 3 * -1) / 4 = -0.75, which wraps to 359.25. Saturation and brightness are (1
    // + 3 * 0) / 4 = 0.25.
    QTest::newRow("blend with black weighs its hue -1 in")
        << Items{Transformation::createBlend("black", 3)} << Vector3f(359.25f, 0.25f, 0.25f) << 1.0f;
    // The colour is set before the blend although it comes later in the list: green 120 and blue
    // 240 meet at 180.
    QTest::newRow("blend after the colour of the same list")
        << Items{Transformation::createBlend("blue", 1), Transformation::createColor("#00ff00")}
        << Vector3f(180, 1, 1) << 1.0f;
    // The weights 1 and -1 add up to zero, so there is no mean to take. This row and the two after
    // it expect the parent's colour instead of a NaN.
    QTest::newRow("blend strength -1 leaves the colour")
        << Items{Transformation::createBlend("blue", -1)} << Vector3f(0, 1, 1) << 1.0f;
    QTest::newRow("endless blend strength leaves the colour")
        << Items{Transformation::createBlend("blue", infinity)} << Vector3f(0, 1, 1) << 1.0f;
    QTest::newRow("blend strength not a number leaves the colour")
        << Items{Transformation::createBlend("blue", std::nan(""))} << Vector3f(0, 1, 1) << 1.0f;
}

void TestTransformation::colorOfItems()
{
    QFETCH(Items, items);
    QFETCH(Vector3f, hsv);
    QFETCH(float, alpha);

    ColorPool pool("RandomHue");
    // Starts from the default state, hue 0 with saturation, brightness and alpha 1. No row asks
    // for a random colour, so the expected values do not depend on the pool.
    const State result = compose(items).apply(State(), &pool);
    QVERIFY2(near(result.hsv, hsv), qPrintable(text(result.hsv)));
    QCOMPARE(result.alpha, alpha);
}

// One Transformation applied twice must draw twice, so the drawn colour cannot be stored when the
// list is composed.
void TestTransformation::poolColorIsDrawnPerApplication()
{
    const Transformation random = compose({hue(30), Transformation::createColor("Random")});
    QVERIFY(random.drawsPoolColor());

    ColorPool expectedPool("GreyScale");
    RandomSources::setSeed(4);
    const QColor first = expectedPool.drawColor();
    const QColor second = expectedPool.drawColor();

    ColorPool pool("GreyScale");
    // The random source is shared by both pools. Going back to the same seed makes this pool
    // repeat the two draws above, in the same order.
    RandomSources::setSeed(4);
    State parent;
    parent.alpha = 0.5f;
    const State once = random.apply(parent, &pool);
    const State twice = random.apply(once, &pool);
    // Greys have hue -1, and the "hue 30" of the list must not shift it. The parent's alpha of 0.5
    // is replaced by the drawn colour's 1.
    QCOMPARE(once.hsv, Vector3f(-1, 0, first.value() / 255.0f));
    QCOMPARE(once.alpha, 1.0f);
    QCOMPARE(twice.hsv, Vector3f(-1, 0, second.value() / 255.0f));
}

void TestTransformation::mapsPoints_data()
{
    QTest::addColumn<Items>("items");
    QTest::addColumn<Matrix4f>("parent");
    QTest::addColumn<Vector3f>("point");
    QTest::addColumn<Vector3f>("mapped");

    const Matrix4f identity;
    QTest::newRow("x 1") << Items{Transformation::createX(1)} << identity << Vector3f(0, 0, 0) << Vector3f(1, 0, 0);
    QTest::newRow("y 2 and z -1") << Items{Transformation::createY(2), Transformation::createZ(-1)} << identity
                                  << Vector3f(0, 0, 0) << Vector3f(0, 2, -1);
    // The item acts inside the parent's frame: a step of 1 becomes 2 once the parent's scale is
    // applied.
    QTest::newRow("x 1 in a frame scaled by 2") << Items{Transformation::createX(1)}
                                                << Matrix4f::ScaleMatrix(2, 2, 2) << Vector3f(0, 0, 0)
                                                << Vector3f(2, 0, 0);
    // Rotations, scales and matrices turn about the centre of the unit cube. Relative to it the
    // point has y = -0.5 and z = 0; a quarter turn makes that y = 0 and z = -0.5, hence (0.5, 0.5,
    // 0).
    QTest::newRow("rx 90 about y = z = 0.5") << Items{Transformation::createRX(90 * degree)} << identity
                                             << Vector3f(0.5f, 0, 0.5f) << Vector3f(0.5f, 0.5f, 0);
    QTest::newRow("ry 90 about x = z = 0.5") << Items{Transformation::createRY(90 * degree)} << identity
                                             << Vector3f(0.5f, 0.5f, 0) << Vector3f(0, 0.5f, 0.5f);
    QTest::newRow("rz 90 about x = y = 0.5") << Items{Transformation::createRZ(90 * degree)} << identity
                                             << Vector3f(1, 0.5f, 0.5f) << Vector3f(0.5f, 1, 0.5f);
    QTest::newRow("s 2 keeps the centre") << Items{Transformation::createScale(2, 2, 2)} << identity
                                          << Vector3f(0.5f, 0.5f, 0.5f) << Vector3f(0.5f, 0.5f, 0.5f);
    // Each coordinate becomes 0.5 + 2 * (0 - 0.5) = -0.5.
    QTest::newRow("s 2 moves the corner") << Items{Transformation::createScale(2, 2, 2)} << identity
                                          << Vector3f(0, 0, 0) << Vector3f(-0.5f, -0.5f, -0.5f);
    QTest::newRow("s 2 then x 1 acts in the scaled frame")
        << Items{Transformation::createScale(2, 2, 2), Transformation::createX(1)} << identity << Vector3f(0, 0, 0)
        << Vector3f(1.5f, -0.5f, -0.5f);
    QTest::newRow("x 1 then s 2") << Items{Transformation::createX(1), Transformation::createScale(2, 2, 2)}
                                  << identity << Vector3f(0, 0, 0) << Vector3f(0.5f, -0.5f, -0.5f);
    QTest::newRow("fx mirrors through x = 0.5") << Items{Transformation::createScale(-1, 1, 1)} << identity
                                                << Vector3f(0, 0, 0) << Vector3f(1, 0, 0);
    // Unlike the mirroring scale above, this plane goes through the origin, so x = 1 lands on -1
    // and not on 0.
    QTest::newRow("reflect 1 0 0 through x = 0") << Items{Transformation::createPlaneReflection(Vector3f(1, 0, 0))}
                                                 << identity << Vector3f(1, 0, 0) << Vector3f(-1, 0, 0);
    QTest::newRow("reflect normal is normalized")
        << Items{Transformation::createPlaneReflection(Vector3f(0, 0, 5))} << identity << Vector3f(1, 2, 3)
        << Vector3f(1, 2, -3);
    // The nine numbers are read row by row. Relative to the centre, (0.5, 0, 0) becomes (0, 0.5,
    // 0); read by columns it would become (0, -0.5, 0) and y would end at 0 instead of 1.
    QTest::newRow("matrix rows fill rows about the centre")
        << Items{Transformation::createMatrix({0, -1, 0, 1, 0, 0, 0, 0, 1})} << identity << Vector3f(1, 0.5f, 0.5f)
        << Vector3f(0.5f, 1, 0.5f);
}

void TestTransformation::mapsPoints()
{
    QFETCH(Items, items);
    QFETCH(Matrix4f, parent);
    QFETCH(Vector3f, point);
    QFETCH(Vector3f, mapped);

    State state;
    state.matrix = parent;
    // A null pool is enough because no row names a random colour. The comparison allows for the
    // cosine of 90 * degree not being exactly zero.
    const State child = compose(items).apply(state, nullptr);
    QVERIFY2(near(child.matrix * point, mapped), qPrintable(text(child.matrix * point)));
}

void TestTransformation::keepsDepthsSnapshotAndSeed()
{
    State parent;
    // The null pointer merely serves as a key here; the test needs some entry in the map, not a
    // real rule.
    parent.maxDepths.insert(nullptr, 3);
    parent.seed = 17;
    parent.setPreviousState(Matrix4f::Translation(1, 2, 3), Vector3f(10, 0.5f, 0.5f), 0.5f);

    const State child = Transformation::createX(1).apply(parent, nullptr);
    QCOMPARE(child.maxDepths, parent.maxDepths);
    QCOMPARE(child.seed, 17);
    QVERIFY(child.getPreviousState());
    // The child moves by x 1, but the snapshot it inherits keeps the matrix it was taken with.
    QCOMPARE(child.getPreviousState()->matrix, Matrix4f::Translation(1, 2, 3));
    QCOMPARE(child.getPreviousState()->alpha, 0.5f);
}

// Copying and assigning must duplicate the snapshot. If states shared one, changing the copy or
// overwriting the assigned state would show in the original.
void TestTransformation::statesOwnTheirSnapshots()
{
    State original;
    original.setPreviousState(Matrix4f::Translation(1, 0, 0), Vector3f(1, 1, 1), 1);
    State copy(original);
    State assigned;
    assigned = original;
    copy.setPreviousState(Matrix4f::Translation(2, 0, 0), Vector3f(2, 2, 2), 0.5f);
    // Assigning a state without a snapshot has to clear the one held so far, while the original's
    // must survive.
    assigned = State();

    QVERIFY(copy.getPreviousState() != original.getPreviousState());
    QCOMPARE(original.getPreviousState()->matrix, Matrix4f::Translation(1, 0, 0));
    QCOMPARE(copy.getPreviousState()->matrix, Matrix4f::Translation(2, 0, 0));
    QVERIFY(!assigned.getPreviousState());
}

// QColor is a plain value type, so the colour tests also run without a GUI application.
QTEST_GUILESS_MAIN(TestTransformation)
#include "tst_transformation.moc"
