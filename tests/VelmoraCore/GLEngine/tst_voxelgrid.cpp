/*
 * Checks VoxelStepper, a uniform grid that lists registered objects by cell and walks rays through
 * those cells. The tests build a grid over a box, register shapes with it, then either walk a ray
 * and compare the visited cells as text or look directly into the cell lists. The grid keeps
 * pointers to the shapes, so each test holds them as locals beside the grid while it is in use.
 * Cells are one unit wide in most tests, so expected indices and ray parameters can be worked out
 * by hand.
 */
#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/Sphere.h"
#include "VelmoraCore/GLEngine/Triangle.h"
#include "VelmoraCore/GLEngine/VoxelStepper.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace VelmoraCore::GLEngine;
using VelmoraCore::Math::Vector3f;

// Qt Test keeps table values in QVariant, which needs this registration before Vector3f can be a
// column type. It has to stand at global scope.
Q_DECLARE_METATYPE(Vector3f)

namespace {
// Cell positions as "x y z" texts, in the order a walk visits them.
QStringList walk(VoxelStepper& grid, Vector3f start, Vector3f direction, QList<double>* exits = nullptr)
{
    QStringList cells;
    double exit = 0;
    // setupRay gives the first filled cell and advance the next one; a cell that converts to false
    // ends the walk. Both write exit, so the position and exit must be read before the next
    // advance.
    for (VoxelStepper::Cell cell = grid.setupRay(start, direction, exit); cell; cell = grid.advance(exit)) {
        cells << QString("%1 %2 %3").arg(grid.getCell(0)).arg(grid.getCell(1)).arg(grid.getCell(2));
        if (exits)
            exits->append(exit);
    }
    return cells;
}

// Both ends are included: row(0, 9, 2, 3) gives ten texts from "0 2 3" to "9 2 3". It only counts
// upwards, so walks going back are written out in full.
QStringList row(int fromX, int toX, int y, int z)
{
    QStringList cells;
    for (int x = fromX; x <= toX; x++)
        cells << QString("%1 %2 %3").arg(x).arg(y).arg(z);
    return cells;
}

// Counts the cells that list this object and nothing else. A cell shared with another object would
// not count, so the tests keep their objects in separate cells.
int cellsListing(VoxelStepper& grid, const Object3D* object)
{
    grid.finishRegistration();
    int count = 0;
    // The size is tested first, so front is never called on an empty list. The combined condition
    // adds 0 or 1 to the count.
    for (int x = 0; x < grid.getSteps(0); x++)
        for (int y = 0; y < grid.getSteps(1); y++)
            for (int z = 0; z < grid.getSteps(2); z++)
                count += grid.cellAt(x, y, z).size() == 1 && grid.cellAt(x, y, z).front() == object;
    return count;
}

// True if the cell lists anything at all, whichever object it is.
bool listed(VoxelStepper& grid, int x, int y, int z)
{
    grid.finishRegistration();
    return !grid.cellAt(x, y, z).empty();
}
} // namespace

// The uniform grid: which cells list an object, and the cells a ray walks.
class TestVoxelGrid : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per
    // table row. Renaming one without the other breaks the pair.
    void cellsAreShapedToTheBox_data();
    void cellsAreShapedToTheBox();
    void walks_data();
    void walks();
    void longGridWalksAndListsByItsOwnCounts_data();
    void longGridWalksAndListsByItsOwnCounts();
    void onlyFilledCellsAreVisited();
    void boxesAreListedInTheCellsTheyOverlap();
    void sphereIsLeftOutOfCornerCells();
    void flatObjectsOnCellBoundariesAreListed_data();
    void flatObjectsOnCellBoundariesAreListed();
    void gridWithoutExtent_data();
    void gridWithoutExtent();
    void objectWithoutNumericBoundsIsNotListed();
};

void TestVoxelGrid::cellsAreShapedToTheBox_data()
{
    QTest::addColumn<Vector3f>("extent");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QVector<int>>("cells");
    QTest::newRow("a cube: steps on every axis") << Vector3f(10, 10, 10) << 10 << QVector<int>{10, 10, 10};
    // 1000 cells of 0.4 x 0.5 x 0.5, where equal counts would make them 10 x 0.1 x 0.1.
    QTest::newRow("a row along x") << Vector3f(100, 1, 1) << 10 << QVector<int>{250, 2, 2};
    QTest::newRow("a row along z") << Vector3f(1, 1, 100) << 10 << QVector<int>{2, 2, 250};
    QTest::newRow("a plank") << Vector3f(40, 10, 2.5f) << 20 << QVector<int>{80, 20, 5};
    // An axis without length gets a single cell, and the other two share the budget of 10 cubed:
    // 32 x 31 x 1 makes 992 cells, just under 1000.
    QTest::newRow("flat in z: one cell across") << Vector3f(10, 10, 0) << 10 << QVector<int>{32, 31, 1};
    // With no length on any axis there is no shape to follow, so the counts stay equal.
    QTest::newRow("a point, as an empty scene has") << Vector3f(0, 0, 0) << 10 << QVector<int>{10, 10, 10};
    QTest::newRow("one cell") << Vector3f(100, 1, 1) << 1 << QVector<int>{1, 1, 1};
    // 64000000 is 400 cubed, so this expectation is tied to maxSteps and has to change with it.
    QTest::newRow("longer than the cells in all: one row of them")
        << Vector3f(1e9f, 1, 1) << VoxelStepper::maxSteps << QVector<int>{64000000, 1, 1};
}

void TestVoxelGrid::cellsAreShapedToTheBox()
{
    QFETCH(Vector3f, extent);
    QFETCH(int, steps);
    QFETCH(QVector<int>, cells);
    // The corner lies away from the origin, so the counts must come from the extent and not from
    // the coordinates.
    const VoxelStepper grid(Vector3f(-1, 2, 3), Vector3f(-1, 2, 3) + extent, steps);
    // The inner parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE((QVector<int>{grid.getSteps(0), grid.getSteps(1), grid.getSteps(2)}), cells);
}

void TestVoxelGrid::walks_data()
{
    QTest::addColumn<Vector3f>("start");
    QTest::addColumn<Vector3f>("direction");
    QTest::addColumn<double>("tStart");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<double>("firstExit");

    // A 10 x 10 x 10 grid over (0,0,0)..(10,10,10), every cell filled.
    QTest::newRow("starts inside") << Vector3f(0.5f, 2.5f, 3.5f) << Vector3f(2, 0, 0) << 0.0
                                   << row(0, 9, 2, 3) << 0.25;
    QTest::newRow("enters an x face, parallel to the axis")
        << Vector3f(-5, 2.5f, 3.5f) << Vector3f(1, 0, 0) << 5.0 << row(0, 9, 2, 3) << 6.0;
    QTest::newRow("enters the far x face going back")
        << Vector3f(15, 2.5f, 3.5f) << Vector3f(-1, 0, 0) << 5.0
        << (QStringList() << "9 2 3" << "8 2 3" << "7 2 3" << "6 2 3" << "5 2 3" << "4 2 3" << "3 2 3"
                          << "2 2 3" << "1 2 3" << "0 2 3")
        << 6.0;
    // The walk is not cut off at zero: from x = 15 the face x = 0 lies at -15 and the first
    // boundary, x = 1, at -14.
    QTest::newRow("grid lies behind the start") << Vector3f(15, 2.5f, 3.5f) << Vector3f(1, 0, 0) << -15.0
                                                << row(0, 9, 2, 3) << -14.0;
    // Even on a miss tStart is compared; 5 is where the ray reaches the plane x = 0, although y =
    // 20 is outside.
    QTest::newRow("passes beside the grid") << Vector3f(-5, 20, 5) << Vector3f(1, 0, 0) << 5.0 << QStringList()
                                            << 0.0;
    QTest::newRow("enters a y face") << Vector3f(4.5f, 12, 5.5f) << Vector3f(0, -1, 0) << 2.0
                                     << (QStringList() << "4 9 5" << "4 8 5" << "4 7 5" << "4 6 5" << "4 5 5"
                                                       << "4 4 5" << "4 3 5" << "4 2 5" << "4 1 5" << "4 0 5")
                                     << 3.0;
    // One cell more is lost in rounding at this size, even in double, so the first exit equals
    // tStart. The walk must still step through all ten cells.
    QTest::newRow("far outside: no index overflow")
        << Vector3f(-1e30f, 2.5f, 3.5f) << Vector3f(1, 0, 0) << double(1e30f) << row(0, 9, 2, 3) << double(1e30f);
    // From a cell's centre along the diagonal every boundary is a tie:
    // z steps before x and y, y before x.
    QTest::newRow("ties on the diagonal") << Vector3f(0.5f, 0.5f, 0.5f) << Vector3f(1, 1, 1) << 0.0
                                          << (QStringList() << "0 0 0" << "0 0 1" << "0 1 1" << "1 1 1" << "1 1 2"
                                                            << "1 2 2" << "2 2 2" << "2 2 3" << "2 3 3" << "3 3 3"
                                                            << "3 3 4" << "3 4 4" << "4 4 4" << "4 4 5" << "4 5 5"
                                                            << "5 5 5" << "5 5 6" << "5 6 6" << "6 6 6" << "6 6 7"
                                                            << "6 7 7" << "7 7 7" << "7 7 8" << "7 8 8" << "8 8 8"
                                                            << "8 8 9" << "8 9 9" << "9 9 9")
                                          << 0.5;
}

void TestVoxelGrid::walks()
{
    QFETCH(Vector3f, start);
    QFETCH(Vector3f, direction);
    QFETCH(double, tStart);
    QFETCH(QStringList, cells);
    QFETCH(double, firstExit);
    VoxelStepper grid(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 10);
    // Walks report only filled cells. This box spans -1 to 11 on every axis, so it overlaps the
    // whole grid and no cell is skipped.
    Box filler(Vector3f(-1, -1, -1), Vector3f(12, 0, 0), Vector3f(0, 12, 0), Vector3f(0, 0, 12));
    grid.registerObject(&filler);

    QList<double> exits;
    QCOMPARE(walk(grid, start, direction, &exits), cells);
    // tStart belongs to the last ray set up, so it is read after the walk. Ray parameters count in
    // lengths of the direction: from x = 0.5 with direction 2, the boundary at 1 is reached at
    // 0.25.
    QCOMPARE(grid.getTStart(), tStart);
    // A miss has no exits, so first would have nothing to return.
    if (!cells.isEmpty())
        QCOMPARE(exits.first(), firstExit);
}

void TestVoxelGrid::longGridWalksAndListsByItsOwnCounts_data()
{
    QTest::addColumn<Vector3f>("start");
    QTest::addColumn<Vector3f>("direction");
    QTest::addColumn<QStringList>("cells");
    // Over (0,0,0)..(16,2,2): 16 x 2 x 2 unit cells, a sphere in cell 13 1 0
    // and one in cell 3 0 1.
    QTest::newRow("along x through the first") << Vector3f(-1, 1.5f, 0.5f) << Vector3f(1, 0, 0)
                                               << QStringList{"13 1 0"};
    QTest::newRow("along x through the second") << Vector3f(20, 0.5f, 1.5f) << Vector3f(-1, 0, 0)
                                                << QStringList{"3 0 1"};
    QTest::newRow("along y") << Vector3f(13.5f, -1, 0.5f) << Vector3f(0, 1, 0) << QStringList{"13 1 0"};
    QTest::newRow("along z") << Vector3f(3.5f, 0.5f, 5) << Vector3f(0, 0, -1) << QStringList{"3 0 1"};
    QTest::newRow("along x beside both") << Vector3f(-1, 0.5f, 0.5f) << Vector3f(1, 0, 0) << QStringList();
}

void TestVoxelGrid::longGridWalksAndListsByItsOwnCounts()
{
    QFETCH(Vector3f, start);
    QFETCH(Vector3f, direction);
    QFETCH(QStringList, cells);
    // 4 cubed gives 64 cells, which is 16 x 2 x 2 at unit size. Counts that differ between axes
    // reveal a mix-up that a cube would hide.
    VoxelStepper grid(Vector3f(0, 0, 0), Vector3f(16, 2, 2), 4);
    QCOMPARE((QVector<int>{grid.getSteps(0), grid.getSteps(1), grid.getSteps(2)}), (QVector<int>{16, 2, 2}));
    // Each centre is 0.5 from its cell's faces, so a radius of 0.3 keeps the sphere inside that
    // one cell.
    Sphere first(Vector3f(13.5f, 1.5f, 0.5f), 0.3f), second(Vector3f(3.5f, 0.5f, 1.5f), 0.3f);
    grid.registerObject(&first);
    grid.registerObject(&second);
    QCOMPARE(walk(grid, start, direction), cells);
    QCOMPARE(cellsListing(grid, &first), 1);
    QVERIFY(listed(grid, 13, 1, 0) && listed(grid, 3, 0, 1));
}

void TestVoxelGrid::onlyFilledCellsAreVisited()
{
    VoxelStepper grid(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 10);
    Sphere a(Vector3f(2.5f, 5.5f, 5.5f), 0.3f), b(Vector3f(7.5f, 5.5f, 5.5f), 0.3f);
    grid.registerObject(&a);
    grid.registerObject(&b);
    QList<double> exits;
    QCOMPARE(walk(grid, Vector3f(-1, 5.5f, 5.5f), Vector3f(1, 0, 0), &exits),
             QStringList() << "2 5 5" << "7 5 5");
    // Each exit belongs to the reported cell, not to the empty ones passed before it: from x = -1,
    // cell 2 ends at x = 3 after 4, and cell 7 at x = 8 after 9.
    QCOMPARE(exits, QList<double>() << 4.0 << 9.0);
}

void TestVoxelGrid::boxesAreListedInTheCellsTheyOverlap()
{
    VoxelStepper grid(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 10);
    Box inside(Vector3f(2.5f, 2.5f, 2.5f), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2));
    grid.registerObject(&inside);
    // The box runs from 2.5 to 4.5 and so overlaps cells 2, 3 and 4 on each axis, 3 cubed in all.
    QCOMPARE(cellsListing(grid, &inside), 27);
    QCOMPARE(grid.entryBound(&inside), 27.0);

    // Exactly on boundaries: the cells it only touches do not list it.
    VoxelStepper aligned(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 10);
    Box flush(Vector3f(2, 2, 2), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2));
    aligned.registerObject(&flush);
    // From 2 to 4 the box fills cells 2 and 3 on each axis, which makes 2 cubed.
    QCOMPARE(cellsListing(aligned, &flush), 8);
    QVERIFY(listed(aligned, 2, 2, 2) && listed(aligned, 3, 3, 3));
    QVERIFY(!listed(aligned, 1, 2, 2) && !listed(aligned, 4, 3, 3));
}

void TestVoxelGrid::sphereIsLeftOutOfCornerCells()
{
    VoxelStepper grid(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 10);
    Sphere sphere(Vector3f(5, 5, 5), 1.5f);
    grid.registerObject(&sphere);
    // Its box covers cells 3..6 on every axis; the eight corner cells of that
    // range lie farther than the radius from the centre.
    for (int x : {3, 6})
        for (int y : {3, 6})
            for (int z : {3, 6})
                QVERIFY2(!listed(grid, x, y, z), qPrintable(QString("%1 %2 %3").arg(x).arg(y).arg(z)));
    QVERIFY(listed(grid, 4, 4, 4) && listed(grid, 3, 4, 4) && listed(grid, 5, 6, 5));
    // The nearest point of a corner cell, such as (4, 4, 4), is about 1.73 from the centre, beyond
    // the radius 1.5. Cells on the range's edges come within about 1.41, so only the eight corners
    // drop out.
    QCOMPARE(cellsListing(grid, &sphere), 64 - 8);
    // The bound counts the whole range, before the overlaps are tested.
    QCOMPARE(grid.entryBound(&sphere), 64.0);
}

void TestVoxelGrid::flatObjectsOnCellBoundariesAreListed_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("inside a cell") << 5.5f << (QStringList() << "2 3 5");
    // A flat object on a boundary has no volume on either side, so both neighbours list it. The
    // ray falls from above and meets cell 5 before cell 4.
    QTest::newRow("on a boundary: both cells") << 5.0f << (QStringList() << "2 3 5" << "2 3 4");
    QTest::newRow("on the grid's bottom face") << 0.0f << (QStringList() << "2 3 0");
    // Indices end at 9, so a height of 10 has to go into the last cell.
    QTest::newRow("on the grid's top face") << 10.0f << (QStringList() << "2 3 9");
}

void TestVoxelGrid::flatObjectsOnCellBoundariesAreListed()
{
    QFETCH(float, height);
    QFETCH(QStringList, cells);
    VoxelStepper grid(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 10);
    Triangle triangle(Vector3f(1, 1, height), Vector3f(4, 1, height), Vector3f(1, 4, height));
    grid.registerObject(&triangle);
    // A ray falling through the plane meets the triangle in these cells.
    QCOMPARE(walk(grid, Vector3f(2.5f, 3.5f, 20), Vector3f(0, 0, -1)), cells);
}

void TestVoxelGrid::gridWithoutExtent_data()
{
    QTest::addColumn<Vector3f>("p2");
    QTest::addColumn<Vector3f>("p3");
    QTest::newRow("a triangle flat in z") << Vector3f(1, 0, 0) << Vector3f(0, 1, 0);
    QTest::newRow("a triangle flat in x") << Vector3f(0, 1, 0) << Vector3f(0, 0, 1);
}

void TestVoxelGrid::gridWithoutExtent()
{
    QFETCH(Vector3f, p2);
    QFETCH(Vector3f, p3);
    Triangle triangle(Vector3f(0, 0, 0), p2, p3);
    // The triangle's own bounds make a grid with no thickness on one axis.
    VoxelStepper grid(triangle.from, triangle.to, 35);
    grid.registerObject(&triangle);

    // A ray through the middle of the triangle, along its plane's normal.
    const Vector3f inside = (triangle.p1 + p2 + p3) * (1.0f / 3);
    // p2 and p3 are perpendicular unit vectors, so the normal has length 1 and the ray starts 5
    // away, running along the axis without extent.
    const Vector3f normal = Vector3f::cross(p2, p3);
    double exit = 0;
    const VoxelStepper::Cell cell = grid.setupRay(inside + normal * 5, -normal, exit);
    // Must come before front, which needs a filled cell.
    QVERIFY(cell);
    QCOMPARE(cell.front(), &triangle);

    // An empty scene: a grid around a point, with nothing to find.
    VoxelStepper empty(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 35);
    QVERIFY(!empty.setupRay(Vector3f(0, 0, 5), Vector3f(0, 0, -1), exit));
}

void TestVoxelGrid::objectWithoutNumericBoundsIsNotListed()
{
    VoxelStepper grid(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 10);
    // NaN fails every ordered comparison, so no cell range can be derived from these bounds.
    Sphere broken(Vector3f(std::numeric_limits<float>::quiet_NaN(), 5, 5), 1);
    grid.registerObject(&broken);
    // These bounds are numbers, but far beyond any cell index.
    Sphere far(Vector3f(1e30f, 5, 5), 1);
    grid.registerObject(&far);
    // Neither count can be negative, so a sum of zero means that both are zero.
    QCOMPARE(cellsListing(grid, &broken) + cellsListing(grid, &far), 0);
    QCOMPARE(grid.entryBound(&broken) + grid.entryBound(&far), 0.0);
}

// Provides main without an application object. The include after it brings in the code moc
// generates, needed because a class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(TestVoxelGrid)
#include "tst_voxelgrid.moc"
