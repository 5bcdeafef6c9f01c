/*
 * Pins down the geometry answers of the scene objects: ray hits, cell overlap and bounding boxes.
 * Tables build the objects, in many rows coloured and prepared first, and the tests call them
 * through the common Object3D interface. A ray test fills a RayInfo with start and direction, and
 * the object writes distance, normal and colour back into it. The kinds of object differ in alpha,
 * in the sign of the distance and in which face counts, so the numbers of one kind cannot be
 * carried over to another.
 */
#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/Dot.h"
#include "VelmoraCore/GLEngine/FiniteVector.h"
#include "VelmoraCore/GLEngine/Grid.h"
#include "VelmoraCore/GLEngine/Line.h"
#include "VelmoraCore/GLEngine/Mesh.h"
#include "VelmoraCore/GLEngine/Sphere.h"
#include "VelmoraCore/GLEngine/Triangle.h"

#include <QSharedPointer>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace VelmoraCore::GLEngine;
using VelmoraCore::Math::Vector3f;

using ObjectPointer = QSharedPointer<Object3D>;
// Lets QVariant carry these types, which addColumn and QFETCH need; it has to stand at global
// scope, before the first use.
Q_DECLARE_METATYPE(ObjectPointer)
Q_DECLARE_METATYPE(Vector3f)

namespace {
const Vector3f origin(0, 0, 0);
const Vector3f unitX(1, 0, 0), unitY(0, 1, 0), unitZ(0, 0, 1);
const Vector3f rgb(0.2f, 0.4f, 0.6f);
// Being below 1, it lets the rows tell objects that pass their own alpha on from triangles and
// meshes, which report 1.
const float objectAlpha = 0.5f;
// Filler for rows without a hit. Nothing is near a NaN vector, so a row that did compare it would
// fail.
const Vector3f noNormal(NAN, NAN, NAN);

bool near(Vector3f a, Vector3f b)
{
    return (a - b).length() < 1e-5f;
}

// Coloured and made ready the way the ray tracer leaves every object.
ObjectPointer prepared(Object3D* object)
{
    object->setColor(rgb, objectAlpha);
    object->prepareForRaytracing();
    // Takes over the raw pointer: the shared pointer deletes the object once the last table row or
    // variable holding it is gone.
    return ObjectPointer(object);
}

ObjectPointer unitBox()
{
    return prepared(new Box(origin, unitX, unitY, unitZ));
}

// The second edge leans 0.5 in x for each unit of y, so at a given y the box reaches from 0.5y to
// 0.5y + 1 in x. That slant makes it answer with triangles.
ObjectPointer shearedBox()
{
    return prepared(new Box(origin, unitX, Vector3f(0.5f, 1, 0), unitZ));
}

// Two unit squares, at z = 0 and z = 2, joined by four sides; both ends are open.
ObjectPointer tube()
{
    return prepared(new Mesh(origin, unitX, unitY, Vector3f(0, 0, 2), unitX, unitY));
}

QString describe(Vector3f v)
{
    return QString("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z);
}
} // namespace

// The answers of the objects' hit tests: what the ray tracer shades and what
// the depth probe names.
class TestIntersection : public QObject {
    Q_OBJECT
private slots:
    void rayHits_data();
    void rayHits();
    void degenerateBoxNormalsAreNumbers_data();
    void degenerateBoxNormalsAreNumbers();
    void boxUsesTrianglesOnlyWhenSheared();
    void cellOverlap_data();
    void cellOverlap();
    void boundingBoxes_data();
    void boundingBoxes();
};

// Each row gives the ray, then the expected answer. For a miss only the hit flag counts, except
// that a distance of -1 makes rayHits check it too; the other columns are filler.
void TestIntersection::rayHits_data()
{
    QTest::addColumn<ObjectPointer>("object");
    QTest::addColumn<Vector3f>("start");
    QTest::addColumn<Vector3f>("direction");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<float>("distance");
    QTest::addColumn<Vector3f>("normal");
    QTest::addColumn<Vector3f>("color");
    QTest::addColumn<float>("alpha");

    const Vector3f cyan(0, 1, 1);
    const Vector3f down(0, 0, -1), up(0, 0, 1);
    QTest::newRow("box: entry face from above") << unitBox() << Vector3f(0.5f, 0.5f, 5) << down
                                                << true << 4.f << unitZ << rgb << objectAlpha;
    // Five units to the face at x = 0, divided by a direction of length 2, gives 2.5: the
    // direction is not normalized.
    QTest::newRow("box: distance in units of the direction") << unitBox() << Vector3f(-5, 0.5f, 0.5f) << Vector3f(2, 0, 0)
                                                             << true << 2.5f << -unitX << rgb << objectAlpha;
    QTest::newRow("box: entry face from below") << unitBox() << Vector3f(0.25f, 0.75f, -3) << up
                                                << true << 3.f << -unitZ << rgb << objectAlpha;
    // From inside, the exit face is reported facing back at the start.
    QTest::newRow("box: start inside hits the exit face in cyan") << unitBox() << Vector3f(0.5f, 0.5f, 0.5f) << up
                                                                  << true << 0.5f << -unitZ << cyan << objectAlpha;
    QTest::newRow("box: parallel outside the slab") << unitBox() << Vector3f(2, 0.5f, 5) << down
                                                    << false << 0.f << noNormal << rgb << 0.f;
    QTest::newRow("box: behind the start") << unitBox() << Vector3f(0.5f, 0.5f, 5) << up
                                           << false << 0.f << noNormal << rgb << 0.f;
    QTest::newRow("box: beside it") << unitBox() << Vector3f(1.5f, 0.5f, 5) << Vector3f(0, 0.01f, -1)
                                    << false << 0.f << noNormal << rgb << 0.f;
    // Sheared boxes answer with single-sided triangles that take rays
    // travelling along their outward normals: the face where the ray leaves.
    QTest::newRow("sheared box: leaving face, alpha 1") << shearedBox() << Vector3f(0.5f, 0.25f, 5) << down
                                                        << true << 5.f << -unitZ << rgb << 1.f;
    // From z = -5 to the top at z = 1 is 6; an entry at the bottom would give 5.
    QTest::newRow("sheared box: from below") << shearedBox() << Vector3f(0.5f, 0.25f, -5) << up
                                             << true << 6.f << unitZ << rgb << 1.f;
    // At y = 0.9 the box begins at x = 0.45, so x = 0.1 passes beside the slant, although an
    // unsheared box would be hit there.
    QTest::newRow("sheared box: outside its slant") << shearedBox() << Vector3f(0.1f, 0.9f, 5) << down
                                                    << false << 0.f << noNormal << rgb << 0.f;
    // "{ s 1 1 0 } box": a flat square seen from both sides, never a prism.
    const ObjectPointer flat = prepared(new Box(origin, unitX, unitY, origin));
    QTest::newRow("flat box from above") << flat << Vector3f(0.5f, 0.5f, 5) << down
                                         << true << 5.f << unitZ << rgb << objectAlpha;
    QTest::newRow("flat box from below") << flat << Vector3f(0.5f, 0.5f, -5) << up
                                         << true << 5.f << -unitZ << rgb << objectAlpha;
    QTest::newRow("flat box: beside the square") << flat << Vector3f(2, 0.5f, 5) << down
                                                 << false << 0.f << noNormal << rgb << 0.f;
    // Which edge is zero must not matter: the remaining two span the square, and the normal turns
    // toward the start.
    const ObjectPointer thinX = prepared(new Box(origin, Vector3f(0, 0, 0), unitY, unitZ));
    QTest::newRow("box flat along its first edge") << thinX << Vector3f(5, 0.5f, 0.5f) << -unitX
                                                   << true << 5.f << unitX << rgb << objectAlpha;
    QTest::newRow("box reduced to a line") << prepared(new Box(origin, unitX, origin, Vector3f(0, 0, 1e-6f)))
                                           << Vector3f(0.5f, 0, 5) << down << false << 0.f << noNormal << rgb << 0.f;
    // A corner that is not a number or infinite puts the box nowhere, not in
    // front of every ray at a huge distance.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    QTest::newRow("box: corner not a number") << prepared(new Box(Vector3f(nan, 0, 0), unitX, unitY, unitZ))
                                              << Vector3f(0.5f, 0.5f, 5) << down << false << 0.f << noNormal << rgb << 0.f;
    QTest::newRow("box: infinite corner") << prepared(new Box(Vector3f(0, inf, 0), unitX, unitY, unitZ))
                                          << Vector3f(0.5f, 0.5f, 5) << down << false << 0.f << noNormal << rgb << 0.f;

    QTest::newRow("sphere: front") << prepared(new Sphere(origin, 1)) << Vector3f(0, 0, 5) << down
                                   << true << 4.f << unitZ << rgb << objectAlpha;
    QTest::newRow("sphere: off centre, half distance units") << prepared(new Sphere(Vector3f(1, 1, 1), 2)) << Vector3f(1, 1, -9)
                                                             << Vector3f(0, 0, 2) << true << 4.f << -unitZ << rgb << objectAlpha;
    // The smaller of the two solutions is returned, even below zero: the ray's line meets the
    // sphere at -6 and -4, and -6 is reported. A true result from a sphere therefore does not mean
    // that it lies ahead; the caller has to look at the sign.
    QTest::newRow("sphere: behind the start, negative") << prepared(new Sphere(origin, 1)) << Vector3f(0, 0, 5) << up
                                                        << true << -6.f << -unitZ << rgb << objectAlpha;
    QTest::newRow("sphere: start inside, negative") << prepared(new Sphere(origin, 1)) << origin << up
                                                    << true << -1.f << -unitZ << rgb << objectAlpha;
    QTest::newRow("sphere: miss") << prepared(new Sphere(origin, 1)) << Vector3f(2, 0, 5) << down
                                  << false << -1.f << noNormal << rgb << 0.f;

    const ObjectPointer triangle = prepared(new Triangle(origin, unitX, unitY));
    QTest::newRow("triangle: front, alpha 1") << triangle << Vector3f(0.25f, 0.25f, 5) << down
                                              << true << 5.f << unitZ << rgb << 1.f;
    // A lone triangle counts from both sides and turns its normal toward the start, unlike the
    // one-sided triangles of a sheared box.
    QTest::newRow("triangle: back faces the ray too") << triangle << Vector3f(0.25f, 0.25f, -5) << up
                                                      << true << 5.f << -unitZ << rgb << 1.f;
    QTest::newRow("triangle: outside") << triangle << Vector3f(0.75f, 0.75f, 5) << down
                                       << false << 0.f << noNormal << rgb << 0.f;
    QTest::newRow("triangle: edge in the plane") << triangle << Vector3f(-1, 0.25f, 0) << unitX
                                                 << false << 0.f << noNormal << rgb << 0.f;
    // The point does lie inside the triangle, whose long edge there reaches y = 0.000035, but a
    // triangle this thin is treated as having no area.
    QTest::newRow("triangle: sliver is never hit")
        << prepared(new Triangle(origin, unitX, Vector3f(1.00005f, 0.00005f, 0))) << Vector3f(0.7f, 0.00001f, 5) << down
        << false << 0.f << noNormal << rgb << 0.f;

    // The side at y = 0 is passed over; the hit is reported where the ray leaves at y = 1, 6 units
    // on.
    QTest::newRow("mesh: side where the ray leaves") << tube() << Vector3f(0.25f, -5, 0.5f) << unitY
                                                     << true << 6.f << unitY << rgb << 1.f;
    QTest::newRow("mesh: through the open end") << tube() << Vector3f(0.5f, 0.5f, 5) << down
                                                << false << 0.f << noNormal << rgb << 0.f;
    // Left without prepareForRaytracing: the hit test must give the same kind of answer as for a
    // prepared mesh, so preparation is not a precondition here.
    ObjectPointer unprepared(new Mesh(origin, unitX, unitY, Vector3f(0, 0, 2), unitX, unitY));
    unprepared->setColor(rgb, objectAlpha);
    QTest::newRow("mesh: unprepared still answers") << unprepared << Vector3f(-5, 0.25f, 0.5f) << unitX
                                                    << true << 6.f << unitX << rgb << 1.f;

    // Dots, grids and lines have no surface for a ray: each of these rays runs straight through
    // the object and still misses.
    QTest::newRow("dot") << prepared(new Dot(origin)) << Vector3f(0, 0, 5) << down
                         << false << 0.f << noNormal << rgb << 0.f;
    QTest::newRow("grid") << prepared(new Grid(origin, unitX, unitY, unitZ)) << Vector3f(0.5f, 0.5f, 5) << down
                          << false << 0.f << noNormal << rgb << 0.f;
    QTest::newRow("line") << prepared(new Line(Vector3f(0, 0, -1), Vector3f(0, 0, 1))) << Vector3f(0, 0, 5) << down
                          << false << 0.f << noNormal << rgb << 0.f;
}

void TestIntersection::rayHits()
{
    QFETCH(ObjectPointer, object);
    QFETCH(Vector3f, start);
    QFETCH(Vector3f, direction);
    QFETCH(bool, hit);
    QFETCH(float, distance);
    QFETCH(Vector3f, normal);
    QFETCH(Vector3f, color);
    QFETCH(float, alpha);

    RayInfo ray;
    ray.startPoint = start;
    ray.lineDirection = direction;
    QCOMPARE(object->intersectsRay(&ray), hit);
    if (!hit) {
        if (distance == -1.f)
            QCOMPARE(ray.intersection, -1.f);
        return;
    }
    QVERIFY2(std::fabs(ray.intersection - distance) < 1e-5f, qPrintable(QString::number(ray.intersection)));
    // The normal may come at another length than 1, so only its direction is compared.
    QVERIFY2(near(ray.normal.normalized(), normal), qPrintable(describe(ray.normal)));
    QVERIFY2(near(Vector3f(ray.color[0], ray.color[1], ray.color[2]), color),
             qPrintable(describe(Vector3f(ray.color[0], ray.color[1], ray.color[2]))));
    QCOMPARE(ray.color[3], alpha);
}

void TestIntersection::degenerateBoxNormalsAreNumbers_data()
{
    QTest::addColumn<Vector3f>("dir1");
    QTest::addColumn<Vector3f>("dir2");
    QTest::addColumn<Vector3f>("dir3");
    QTest::newRow("no height") << unitX << unitY << origin;
    QTest::newRow("no depth") << unitX << origin << unitZ;
    QTest::newRow("no width") << origin << unitY << unitZ;
    QTest::newRow("almost no height") << unitX << unitY << Vector3f(0, 0, 5e-5f);
}

// Rays from every side of a flat box, even along its rim, report a normal
// the shading can use.
void TestIntersection::degenerateBoxNormalsAreNumbers()
{
    QFETCH(Vector3f, dir1);
    QFETCH(Vector3f, dir2);
    QFETCH(Vector3f, dir3);
    // Starting at -0.5, each full edge of length 1 is centred on 0, while a zero edge leaves the
    // square at -0.5 on that axis.
    Box box(Vector3f(-0.5f, -0.5f, -0.5f), dir1, dir2, dir3);
    box.setColor(rgb, 1);
    box.prepareForRaytracing();
    int hits = 0;
    for (int i = 0; i < 26; i++) {
        // Reads i as three base-3 digits, each shifted to -1, 0 or 1; i = 5 gives (1, 0, -1). The
        // start lies ten directions back, so the ray reaches the origin at distance 10.
        const Vector3f direction(i % 3 - 1, (i / 3) % 3 - 1, i / 9 - 1);
        RayInfo ray;
        ray.startPoint = direction * -10;
        ray.lineDirection = direction;
        if (!box.intersectsRay(&ray))
            continue;
        hits++;
        QVERIFY2(isFinite(ray.normal) && ray.normal.length() > 0.5f, qPrintable(describe(direction)));
        QVERIFY(std::isfinite(ray.intersection));
        QVERIFY(Vector3f::dot(ray.normal, direction) <= 0);
    }
    // Guards against a box that misses everything, which would skip all the checks above.
    QVERIFY(hits > 0);
}

// The choice is made by prepareForRaytracing, not by the constructor. It allows a small lean:
// 0.00005 still counts as square and 0.001 does not, so edges skewed only by rounding keep the
// box's own hit test.
void TestIntersection::boxUsesTrianglesOnlyWhenSheared()
{
    Box exact(origin, unitX, unitY, unitZ);
    QVERIFY(!exact.useTriangles);
    QVERIFY(!exact.primitiveClass);
    QCOMPARE(exact.objectID, -1);
    exact.prepareForRaytracing();
    QVERIFY(!exact.useTriangles);
    QVERIFY(exact.triangles.isEmpty());

    Box almost(origin, unitX, Vector3f(0.00005f, 1, 0), unitZ);
    almost.prepareForRaytracing();
    QVERIFY(!almost.useTriangles);

    Box sheared(origin, unitX, Vector3f(0.001f, 1, 0), unitZ);
    sheared.prepareForRaytracing();
    QVERIFY(sheared.useTriangles);
    // Two triangles for each of the six faces.
    QCOMPARE(sheared.triangles.size(), 12);
}

// For boxes and triangles mere touching is no overlap; a sphere counts as soon as its surface
// reaches the cell.
void TestIntersection::cellOverlap_data()
{
    QTest::addColumn<ObjectPointer>("object");
    QTest::addColumn<Vector3f>("cellFrom");
    QTest::addColumn<Vector3f>("cellTo");
    QTest::addColumn<bool>("overlaps");

    const Vector3f cellFrom(1, 1, 1), cellTo(2, 2, 2);
    QTest::newRow("box inside") << unitBox() << Vector3f(0.5f, 0.5f, 0.5f) << cellTo << true;
    QTest::newRow("box touching the cell") << unitBox() << cellFrom << cellTo << false;
    QTest::newRow("box apart on one axis") << unitBox() << Vector3f(0.5f, 0.5f, 1.5f) << Vector3f(2, 2, 3) << false;
    // Lies wholly inside the cell and still does not count, as it has no surface that a ray could
    // hit.
    QTest::newRow("box reduced to a line") << prepared(new Box(origin, unitX, origin, origin))
                                           << Vector3f(-1, -1, -1) << cellTo << false;
    QTest::newRow("mesh overlapping") << tube() << Vector3f(0.5f, 0.5f, 1.5f) << Vector3f(2, 2, 3) << true;
    QTest::newRow("triangle touching") << prepared(new Triangle(origin, unitX, unitY)) << Vector3f(1, 0, -1)
                                       << Vector3f(2, 1, 1) << false;
    QTest::newRow("sphere reaching the cell face") << prepared(new Sphere(Vector3f(0, 1.5f, 1.5f), 1)) << cellFrom << cellTo << true;
    // The nearest corner (1, 1, 1) is the square root of 3, about 1.732, from the centre: 1.7
    // falls short and 1.74 reaches it. A comparison of bounding boxes alone would accept both.
    QTest::newRow("sphere short of the cell corner") << prepared(new Sphere(origin, 1.7f)) << cellFrom << cellTo << false;
    QTest::newRow("sphere reaching the cell corner") << prepared(new Sphere(origin, 1.74f)) << cellFrom << cellTo << true;
    QTest::newRow("sphere centre inside") << prepared(new Sphere(Vector3f(1.5f, 1.5f, 1.5f), 0.1f)) << cellFrom << cellTo << true;
    QTest::newRow("dot inside") << prepared(new Dot(Vector3f(1.5f, 1.5f, 1.5f))) << cellFrom << cellTo << false;
    QTest::newRow("grid around") << prepared(new Grid(origin, unitX * 3, unitY * 3, unitZ * 3)) << cellFrom << cellTo << false;
    QTest::newRow("line through") << prepared(new Line(origin, Vector3f(3, 3, 3))) << cellFrom << cellTo << false;
}

void TestIntersection::cellOverlap()
{
    QFETCH(ObjectPointer, object);
    QFETCH(Vector3f, cellFrom);
    QFETCH(Vector3f, cellTo);
    QFETCH(bool, overlaps);
    QCOMPARE(object->intersectsAABB(cellFrom, cellTo), overlaps);
}

void TestIntersection::boundingBoxes_data()
{
    QTest::addColumn<ObjectPointer>("object");
    QTest::addColumn<Vector3f>("from");
    QTest::addColumn<Vector3f>("to");

    // The objects of this table are not prepared, so the bounds must be available without
    // prepareForRaytracing. The x edge runs from 1 down to 0 and has to be sorted.
    QTest::newRow("box with a negative edge") << ObjectPointer(new Box(Vector3f(1, 1, 1), -unitX, unitY, unitZ * 2))
                                              << Vector3f(0, 1, 1) << Vector3f(1, 2, 3);
    // Here the start corner stays first, so from.x is 1 and to.x is 0; code that takes a grid's
    // bounds cannot rely on from being the smaller.
    QTest::newRow("grid keeps its corners unsorted") << ObjectPointer(new Grid(Vector3f(1, 1, 1), -unitX, unitY, unitZ * 2))
                                                     << Vector3f(1, 1, 1) << Vector3f(0, 2, 3);
    QTest::newRow("line stays at the origin") << ObjectPointer(new Line(Vector3f(5, 5, 5), Vector3f(6, 7, 8)))
                                              << origin << origin;
    QTest::newRow("dot") << ObjectPointer(new Dot(Vector3f(1, 2, 3))) << Vector3f(1, 2, 3) << Vector3f(1, 2, 3);
    QTest::newRow("sphere") << ObjectPointer(new Sphere(Vector3f(1, 2, 3), 0.5f)) << Vector3f(0.5f, 1.5f, 2.5f)
                            << Vector3f(1.5f, 2.5f, 3.5f);
    QTest::newRow("triangle") << ObjectPointer(new Triangle(Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, -3)))
                              << Vector3f(0, 0, -3) << Vector3f(1, 2, 0);
    QTest::newRow("mesh spans both frames") << ObjectPointer(new Mesh(origin, unitX, unitY, Vector3f(0, 0, 2), unitX * 2, unitY))
                                            << origin << Vector3f(2, 1, 2);
}

void TestIntersection::boundingBoxes()
{
    QFETCH(ObjectPointer, object);
    QFETCH(Vector3f, from);
    QFETCH(Vector3f, to);
    Vector3f boxFrom, boxTo;
    object->getBoundingBox(boxFrom, boxTo);
    QVERIFY2(near(boxFrom, from), qPrintable(describe(boxFrom)));
    QVERIFY2(near(boxTo, to), qPrintable(describe(boxTo)));

    // A union always holds the origin once a line takes part in it.
    Line line(Vector3f(5, 5, 5), Vector3f(6, 6, 6));
    // Widens both vectors in place with the line's own bounds, which lie at the origin: a box from
    // (1, 2, 3) then starts at (0, 0, 0).
    line.expandBoundingBox(boxFrom, boxTo);
    for (int i = 0; i < 3; i++)
        QVERIFY(boxFrom[i] <= 0 && boxTo[i] >= 0);
}

QTEST_GUILESS_MAIN(TestIntersection)
#include "tst_intersection.moc"
