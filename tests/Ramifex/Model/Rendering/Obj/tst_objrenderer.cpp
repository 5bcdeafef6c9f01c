/*
 * Drives ObjRenderer directly with single primitives and checks the export groups it builds and
 * the OBJ text it writes. A draw call adds vertices, normals and faces to the group chosen by
 * class name and current colour, and writeObj then turns the groups into text. Inside a group,
 * indices start at 1; in the file they run on across groups, so later groups are shifted by what
 * was written before them. Tests call begin before drawing and set the colour before the
 * primitives it should affect. The last tests write to real devices and let an outside program
 * read the result.
 */
#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/Rendering/ObjRenderer.h"
#include "support/CapturingLogger.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>
#include <random>
#include <map>

using Ramifex::Model::PrimitiveClass;
using Ramifex::Model::Rendering::ExportGroup;
using Ramifex::Model::Rendering::FaceCorner;
using Ramifex::Model::Rendering::ObjRenderer;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

using Draw = std::function<void(ObjRenderer&, PrimitiveClass*)>;

// Draw wraps a drawing call in a function object, so a data row can carry the primitive it tests.
Q_DECLARE_METATYPE(Vector3f)
Q_DECLARE_METATYPE(Draw)

namespace {

const Vector3f origin(0, 0, 0), unitX(1, 0, 0), unitY(0, 1, 0), unitZ(0, 0, 1);

// The object is static because draw calls take a pointer to it, which must stay valid for as long
// as a renderer might use it.
PrimitiveClass* defaultClass()
{
    static PrimitiveClass plain;
    return &plain;
}

// A std::map does not move its elements when others are added, so pointers handed out earlier stay
// valid. Asking twice for one name gives the same object.
PrimitiveClass* namedClass(const QString& name)
{
    static std::map<QString, PrimitiveClass> classes;
    PrimitiveClass& named = classes[name];
    named.name = name;
    return &named;
}

void unitBox(ObjRenderer& renderer, PrimitiveClass* classID)
{
    renderer.drawBox(origin, unitX, unitY, unitZ, classID);
}

// A failed write yields a fixed text instead of partial output, so comparing with the expected
// file content also catches the failure.
QString objText(ObjRenderer& renderer)
{
    QString text;
    QTextStream stream(&text);
    const bool written = renderer.writeObj(stream);
    return written ? text : QString("write failed");
}

// Callers pass the prefix with its trailing blank, since "v" alone would also find the "vn" lines.
QStringList linesStartingWith(const QString& text, const QString& prefix)
{
    QStringList found;
    for (const QString& line : text.split('\n'))
        if (line.startsWith(prefix))
            found << line;
    return found;
}

// The vectors' bytes: compares not-a-number and the sign of zero as well.
QByteArray bitsOf(const QVector<Vector3f>& vectors)
{
    return QByteArray(reinterpret_cast<const char*>(vectors.constData()), vectors.size() * int(sizeof(Vector3f)));
}

// There must be at least one group, as first() on an empty map is not allowed. With several groups
// it would return the one whose name sorts first.
const ExportGroup& onlyGroup(const ObjRenderer& renderer)
{
    return renderer.getExportGroups().first();
}

} // namespace

class TestObjRenderer : public QObject {
    Q_OBJECT
private slots:
    void writesBoxExactly();
    void namesGroups_data();
    void namesGroups();
    void buildsPrimitives_data();
    void buildsPrimitives();
    void boxesWeldAsTheirFaces_data();
    void boxesWeldAsTheirFaces();
    void placesSphereWithUnitNormals();
    void weldsOnlyWithinOnePrimitive();
    void writesGroupsInNameOrderWithFileIndices();
    void writesPointsLinesAndTrianglesWithoutNormals();
    void classNamesCannotAddLines();
    void ignoresCallsWithoutGeometry();
    void writesFlatBoxWithoutNotANumber();
    void reportsFailedWrites_data();
    void reportsFailedWrites();
    void independentReaderReadsFile();
};

void TestObjRenderer::writesBoxExactly()
{
    RamifexTest::CapturingLogger log;
    ObjRenderer renderer(10, 10, true, false);
    renderer.begin();
    unitBox(renderer, defaultClass());
    renderer.end();

    // The 24 corners of the six faces weld to 8 vertices, numbered in the order in which the faces
    // first use them. The first face brings in vertices 1 to 4 and the second 5 to 8, and the rest
    // reuse these.
    const QString expected = "g default\n"
                             "usemtl default\n"
                             "v 0 0 0 \nv 0 1 0 \nv 1 1 0 \nv 1 0 0 \nv 0 0 1 \nv 1 0 1 \nv 1 1 1 \nv 0 1 1 \n"
                             "vn 0 0 -1 \nvn 0 0 1 \nvn -1 0 0 \nvn 1 0 0 \nvn 0 -1 0 \nvn 0 1 0 \n"
                             "f 1//1 2//1 3//1 4//1 \n"
                             "f 5//2 6//2 7//2 8//2 \n"
                             "f 1//3 5//3 8//3 2//3 \n"
                             "f 4//4 3//4 7//4 6//4 \n"
                             "f 1//5 4//5 6//5 5//5 \n"
                             "f 2//6 8//6 7//6 3//6 \n";
    QCOMPARE(objText(renderer), expected);
    QCOMPARE(log.infos(), QStringList{"default"});
    // Writing must leave the groups as they were, so a second write gives the same text. The log
    // is checked in between, while it holds the names of one write.
    QCOMPARE(objText(renderer), expected);
}

void TestObjRenderer::namesGroups_data()
{
    QTest::addColumn<bool>("tagging");
    QTest::addColumn<bool>("byColor");
    QTest::addColumn<QString>("className");
    QTest::addColumn<Vector3f>("color");
    QTest::addColumn<QString>("group");

    const Vector3f red(1, 0, 0);
    QTest::newRow("both off") << false << false << "metal" << red << "default";
    QTest::newRow("tagging, default class") << true << false << "" << red << "default";
    QTest::newRow("tagging, named class") << true << false << "metal" << red << "metal";
    // A class that is itself called "default" shares the group of the default class.
    QTest::newRow("class named default") << true << false << "default" << red << "default";
    // 0.5 * 255 is 127.5, cut to 127 or 7f; rounding would give 80. In the next row 0.999 * 255 is
    // 254.7, cut to fe.
    QTest::newRow("colour truncated, not rounded") << false << true << "metal" << Vector3f(1, 0.5f, 0) << "#ff7f00";
    QTest::newRow("colour just below one") << false << true << "" << Vector3f(0.999f, 0, 1) << "#fe00ff";
    QTest::newRow("both, named class") << true << true << "metal" << Vector3f(0, 0, 1) << "metal#0000ff";
    QTest::newRow("both, default class") << true << true << "" << red << "#ff0000";
    // 1.5 is held at ff, while -0.25 and not-a-number both become 00, so each name keeps exactly
    // six hex digits.
    QTest::newRow("colour outside 0..1 kept in range")
        << false << true << "" << Vector3f(1.5f, -0.25f, std::numeric_limits<float>::quiet_NaN()) << "#ff0000";
}

void TestObjRenderer::namesGroups()
{
    QFETCH(bool, tagging);
    QFETCH(bool, byColor);
    QFETCH(QString, className);
    QFETCH(Vector3f, color);
    QFETCH(QString, group);

    ObjRenderer renderer(10, 10, tagging, byColor);
    renderer.begin();
    renderer.setColor(color);
    // Alpha has no part in the group name; no row expects a trace of it.
    renderer.setAlpha(0.5);
    unitBox(renderer, className.isEmpty() ? defaultClass() : namedClass(className));

    QCOMPARE(renderer.getExportGroups().keys(), QStringList{group});
    QCOMPARE(onlyGroup(renderer).name, group);
    // Comparisons with not-a-number are false, so the out-of-range row skips this block. It must,
    // because converting such a float to int is undefined.
    if (color.x >= 0 && color.x <= 1 && color.y >= 0 && color.y <= 1 && color.z >= 0 && color.z <= 1) {
        QColor qtColor;
        qtColor.setRgb(int(color.x * 255.0f), int(color.y * 255.0f), int(color.z * 255.0f), 255);
        QCOMPARE(ObjRenderer::colorName(color), qtColor.name());
    }
}

void TestObjRenderer::buildsPrimitives_data()
{
    QTest::addColumn<Draw>("draw");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("normals");
    // Holds one number per face entry, in drawing order: 1 for a point, 2 for a line, 3 or 4 for a
    // face.
    QTest::addColumn<QVector<int>>("cornersPerEntry");

    const Vector3f a(1, 2, 3), b(4, 5, 6), c(7, 8, 10);
    QTest::newRow("box") << Draw(unitBox) << 10 << 8 << 6 << QVector<int>(6, 4);
    // These edges do not add up exactly in floats. Finding 8 vertices still means that faces
    // sharing a corner must arrive at the same bits for it.
    QTest::newRow("skewed box") << Draw([](ObjRenderer& r, PrimitiveClass* k) {
        r.drawBox(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(0.3f, 0.1f, 0), Vector3f(0.1f, 0.7f, 0.2f), Vector3f(0, 0.1f, 0.9f), k);
    }) << 10 << 8 << 6 << QVector<int>(6, 4);
    QTest::newRow("mesh") << Draw([](ObjRenderer& r, PrimitiveClass* k) {
        r.drawMesh(origin, unitX, unitY, unitZ, Vector3f(0, 2, 0), Vector3f(-2, 0, 0), k);
    }) << 10 << 8 << 6 << QVector<int>(6, 4);
    // The grid gives 24 two-corner entries over 8 vertices, twice the 12 edges of a box, so
    // repeated lines must not be dropped.
    QTest::newRow("grid") << Draw([](ObjRenderer& r, PrimitiveClass* k) { r.drawGrid(origin, unitX, unitY, unitZ, k); })
                          << 10 << 8 << 0 << QVector<int>(24, 2);
    // At the origin the placed vertices are as distinct as the directions;
    // elsewhere float rounding can merge the near-pole corners too.
    const Draw sphere = [](ObjRenderer& r, PrimitiveClass* k) { r.drawSphere(origin, 0.5f, k); };
    // The vertex counts equal (2 + 1) * (3 + 1) - 1 = 11 here and 11 * 11 - 1 = 120 in the next
    // row. The corners at a pole, or where the last longitude meets the first, are therefore
    // expected to stay separate vertices. Triangles come before the quads.
    QTest::newRow("sphere 2x3") << sphere << 2 << 11 << 11 << (QVector<int>(3, 3) << QVector<int>(3, 4));
    QTest::newRow("sphere 10x10") << sphere << 10 << 120 << 120 << (QVector<int>(10, 3) << QVector<int>(90, 4));
    // With resolution 0 the sphere adds no vertices or faces, yet its group must exist, because
    // the test reads it through onlyGroup.
    QTest::newRow("sphere 0x0") << sphere << 0 << 0 << 0 << QVector<int>();
    QTest::newRow("dot") << Draw([a](ObjRenderer& r, PrimitiveClass* k) { r.drawDot(a, k); }) << 10 << 1 << 0
                         << QVector<int>{1};
    QTest::newRow("line") << Draw([a, b](ObjRenderer& r, PrimitiveClass* k) { r.drawLine(a, b, k); }) << 10 << 2 << 0
                          << QVector<int>{2};
    // Lines skip the welding, so two equal end points remain two vertices.
    QTest::newRow("line of one point, unwelded")
        << Draw([a](ObjRenderer& r, PrimitiveClass* k) { r.drawLine(a, a, k); }) << 10 << 2 << 0 << QVector<int>{2};
    QTest::newRow("triangle") << Draw([a, b, c](ObjRenderer& r, PrimitiveClass* k) { r.drawTriangle(a, b, c, k); })
                              << 10 << 3 << 0 << QVector<int>{3};
}

void TestObjRenderer::buildsPrimitives()
{
    QFETCH(Draw, draw);
    QFETCH(int, resolution);
    QFETCH(int, vertices);
    QFETCH(int, normals);
    QFETCH(QVector<int>, cornersPerEntry);

    // The sphere row with resolution 2 uses 3 as its second resolution, so that swapping the two
    // would change the counts; other rows use the same number twice.
    ObjRenderer renderer(resolution, resolution == 2 ? 3 : resolution, false, false);
    renderer.begin();
    draw(renderer, defaultClass());

    const ExportGroup& group = onlyGroup(renderer);
    QCOMPARE(group.vertices.size(), vertices);
    QCOMPARE(group.normals.size(), normals);
    QVector<int> corners;
    for (int i = 0; i < group.faces.size(); i++) {
        const auto entry = group.faces[i];
        corners << entry.size();
        for (const FaceCorner& corner : entry) {
            QVERIFY(corner.vertexIndex >= 1 && corner.vertexIndex <= vertices);
            // Either all corners have a normal within range or, when the row expects no normals,
            // none has one.
            QVERIFY(normals == 0 ? !corner.hasNormal() : corner.normalIndex >= 1 && corner.normalIndex <= normals);
        }
    }
    QCOMPARE(corners, cornersPerEntry);
}

void TestObjRenderer::boxesWeldAsTheirFaces_data()
{
    // A row holds groups of four vectors: the base corner of a box followed by its three edges.
    QTest::addColumn<QVector<Vector3f>>("frames");
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("unit") << QVector<Vector3f>{origin, unitX, unitY, unitZ};
    // Exchanging two edges turns the frame into its mirror image, which reverses the direction of
    // the normals.
    QTest::newRow("mirrored") << QVector<Vector3f>{Vector3f(1, 2, 3), unitY, unitX, unitZ};
    QTest::newRow("flat") << QVector<Vector3f>{origin, unitX, unitY, Vector3f(0, 0, 0)};
    QTest::newRow("edges in one plane") << QVector<Vector3f>{origin, unitX, unitY, Vector3f(1, 1, 0)};
    QTest::newRow("all edges zero") << QVector<Vector3f>{unitX, Vector3f(), Vector3f(), Vector3f()};
    QTest::newRow("minus zero corners") << QVector<Vector3f>{Vector3f(-0.0f, -0.0f, -0.0f), unitX, unitY, unitZ};
    QTest::newRow("not-a-number base") << QVector<Vector3f>{Vector3f(notANumber, 0, 0), unitX, unitY, unitZ};
    // The products in the cross product are about 1e-60, below the smallest float, so they vanish
    // and the normal has no length although the edges are not zero.
    QTest::newRow("edges too small for a normal")
        << QVector<Vector3f>{origin, Vector3f(1e-30f, 0, 0), Vector3f(0, 1e-30f, 0), Vector3f(0, 0, 1e-30f)};
    // Here the products reach 1e60, past the largest float of about 3.4e38, and become infinite.
    QTest::newRow("edges too large for a normal")
        << QVector<Vector3f>{origin, Vector3f(1e30f, 0, 0), Vector3f(0, 1e30f, 0), Vector3f(0, 0, 1e30f)};
    // Near 1e8 neighbouring floats are 8 apart, so adding an edge of length 1 gives the base back.
    // The corners coincide although the edge is not zero, so normals taken from edges and from
    // corners would differ.
    QTest::newRow("corners lost in rounding")
        << QVector<Vector3f>{Vector3f(1e8f, 0, 0), Vector3f(1, 0, 0), unitY, unitZ};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    QVector<Vector3f> turned;
    for (int i = 0; i < 200 * 4; i++)
        turned << Vector3f(coordinate(random), coordinate(random), coordinate(random));
    QTest::newRow("200 random frames") << turned;
}

// Whatever shortcut the renderer takes for a box, its group must be what
// welding the six quads of the box gives.
void TestObjRenderer::boxesWeldAsTheirFaces()
{
    QFETCH(QVector<Vector3f>, frames);
    ObjRenderer renderer(10, 10, false, false);
    renderer.begin();
    ExportGroup expected;
    for (int i = 0; i + 3 < frames.size(); i += 4) {
        const Vector3f b = frames[i], d1 = frames[i + 1], d2 = frames[i + 2], d3 = frames[i + 3];
        renderer.drawBox(b, d1, d2, d3, defaultClass());
        // Float sums depend on the order of addition and the vertices are compared by bytes, so
        // these sums must be formed in the same order as in drawBox.
        const Vector3f b1 = b + d1, b2 = b + d2, b3 = b + d3, b12 = b1 + d2, b13 = b1 + d3, b23 = b2 + d3,
                       b123 = b12 + d3;
        ExportGroup box;
        ObjRenderer::addQuadFace(box, b, b2, b12, b1);
        ObjRenderer::addQuadFace(box, b3, b13, b123, b23);
        ObjRenderer::addQuadFace(box, b, b3, b23, b2);
        ObjRenderer::addQuadFace(box, b1, b12, b123, b13);
        ObjRenderer::addQuadFace(box, b, b1, b13, b3);
        ObjRenderer::addQuadFace(box, b2, b23, b123, b12);
        // Each box is welded by itself before merging. Welding the merged group instead would also
        // join corners of different boxes, which the renderer keeps apart.
        box.weldDuplicates();
        expected.merge(box);
    }

    const ExportGroup& group = onlyGroup(renderer);
    QCOMPARE(bitsOf(group.vertices), bitsOf(expected.vertices));
    QCOMPARE(bitsOf(group.normals), bitsOf(expected.normals));
    QCOMPARE(group.faces.size(), expected.faces.size());
    for (int i = 0; i < group.faces.size(); i++)
        QCOMPARE(group.faces[i].toVector(), expected.faces[i].toVector());
}

void TestObjRenderer::placesSphereWithUnitNormals()
{
    ObjRenderer renderer(10, 12, false, false);
    renderer.begin();
    const Vector3f centers[2] = {Vector3f(1, -2, 3), Vector3f(-4, 0.5f, 2)};
    renderer.drawSphere(centers[0], 2.0f, defaultClass());
    renderer.drawSphere(centers[1], 2.0f, defaultClass());

    // Every sphere is built from the same directions: the second must not
    // find them changed by the first.
    const ExportGroup& group = onlyGroup(renderer);
    QCOMPARE(group.faces.size(), 2 * 10 * 12);
    for (int i = 0; i < group.faces.size(); i++) {
        // A 10 by 12 sphere has 120 faces, so entries 0 to 119 belong to the first centre and 120
        // to 239 to the second.
        const Vector3f center = centers[i / (10 * 12)];
        for (const FaceCorner& corner : group.faces[i]) {
            const Vector3f vertex = group.vertices[corner.vertexIndex - 1];
            const Vector3f normal = group.normals[corner.normalIndex - 1];
            QVERIFY(qAbs(normal.length() - 1.0f) < 1e-6f);
            // Scaling by 0.5 undoes the radius of 2, so the offset from the centre must equal the
            // normal at that corner.
            QVERIFY(((vertex - center) * 0.5f - normal).length() < 1e-6f);
        }
    }
    // The degree factor is a little below pi/180: the poles sit just off
    // the axis, and the first vertex is the south pole at longitude 0.
    const Vector3f southPole = group.vertices.first();
    // The offset in x is the radius times 4.63e-5, about 9.3e-5 here, far more than the tolerance;
    // a pole exactly on the axis would fail.
    QVERIFY(qAbs(southPole.x - centers[0].x - 2 * 4.63e-5f) < 1e-6f);
    QCOMPARE(southPole.y, centers[0].y);
    QVERIFY(qAbs(southPole.z - (centers[0].z - 2)) < 1e-6f);
}

void TestObjRenderer::weldsOnlyWithinOnePrimitive()
{
    ObjRenderer renderer(10, 10, false, false);
    renderer.begin();
    unitBox(renderer, defaultClass());
    // With tagging and colours both off, the other class still lands in the same group, so the
    // equal corners of the two boxes could meet there.
    unitBox(renderer, namedClass("metal"));

    const ExportGroup& group = onlyGroup(renderer);
    QCOMPARE(group.vertices.size(), 16);
    QCOMPARE(group.normals.size(), 12);
    // Entry 6 is the first face of the second box, shifted by the 8 vertices and 6 normals of the
    // first.
    QCOMPARE(group.faces[6].toVector(), (QVector<FaceCorner>{{9, 7}, {10, 7}, {11, 7}, {12, 7}}));
}

void TestObjRenderer::writesGroupsInNameOrderWithFileIndices()
{
    RamifexTest::CapturingLogger log;
    ObjRenderer empty(10, 10, true, true);
    // With no groups the text is empty, without a header, and nothing is logged.
    QCOMPARE(objText(empty), QString());
    QVERIFY(log.texts().isEmpty());

    ObjRenderer renderer(10, 10, true, false);
    renderer.begin();
    for (const QString name : {"metal", "Metal", "", "#ff0000"})
        unitBox(renderer, name.isEmpty() ? defaultClass() : namedClass(name));
    const QString text = objText(renderer);

    // Names sort by character code: "#" comes before capitals and capitals before small letters,
    // whatever the drawing order.
    const QStringList order{"#ff0000", "Metal", "default", "metal"};
    QCOMPARE(log.infos(), order);
    QStringList groupLines, materialLines;
    for (const QString& name : order) {
        groupLines << "g " + name;
        materialLines << "usemtl " + name;
    }
    QCOMPARE(linesStartingWith(text, "g "), groupLines);
    QCOMPARE(linesStartingWith(text, "usemtl "), materialLines);
    const QStringList faces = linesStartingWith(text, "f ");
    QCOMPARE(faces.size(), 24);
    // The first face of the second group follows 8 vertices and 6 normals, so 1//1 becomes 9//7.
    QCOMPARE(faces[6], QString("f 9//7 10//7 11//7 12//7 "));
    // The last face of a box is 2//6 8//6 7//6 3//6. After three boxes, 24 vertices and 18 normals
    // come before it, which gives 26//24 and so on.
    QCOMPARE(faces[23], QString("f 26//24 32//24 31//24 27//24 "));
}

void TestObjRenderer::writesPointsLinesAndTrianglesWithoutNormals()
{
    ObjRenderer renderer(10, 10, false, false);
    renderer.begin();
    unitBox(renderer, defaultClass());
    renderer.drawDot(Vector3f(0.1f, 2, -0.5f), defaultClass());
    renderer.drawLine(unitX, unitY, defaultClass());
    renderer.drawTriangle(unitX, unitY, unitZ, defaultClass());
    const QString text = objText(renderer);

    QCOMPARE(linesStartingWith(text, "vn ").size(), 6);
    // Skips the 8 box vertices. The triangle repeats both end points of the line as new vertices,
    // because separate primitives are not welded together.
    QCOMPARE(linesStartingWith(text, "v ").mid(8), (QStringList{"v 0.1 2 -0.5 ", "v 1 0 0 ", "v 0 1 0 ", "v 1 0 0 ",
                                                                 "v 0 1 0 ", "v 0 0 1 "}));
    QCOMPARE(linesStartingWith(text, "p "), QStringList{"p 9 "});
    QCOMPARE(linesStartingWith(text, "l "), QStringList{"l 10 11 "});
    QCOMPARE(linesStartingWith(text, "f ").last(), QString("f 12 13 14 "));
}

void TestObjRenderer::classNamesCannotAddLines()
{
    RamifexTest::CapturingLogger log;
    ObjRenderer renderer(10, 10, true, true);
    renderer.begin();
    renderer.drawDot(origin, namedClass("my metal\nusemtl other\r"));
    const QString text = objText(renderer);

    // The blanks, the line break and the return each turn into an underscore, so the name stays on
    // one line in both "g" and "usemtl". The colour part is red because none was set after begin.
    QCOMPARE(text, QString("g my_metal_usemtl_other_#ff0000\nusemtl my_metal_usemtl_other_#ff0000\nv 0 0 0 \np 1 \n"));
    QCOMPARE(log.infos(), QStringList{"my_metal_usemtl_other_#ff0000"});
}

void TestObjRenderer::ignoresCallsWithoutGeometry()
{
    // The reference makes just the calls that should matter, so any effect of the extra calls
    // below shows as a difference in the text.
    ObjRenderer reference(10, 10, true, true);
    reference.begin();
    reference.setColor(Vector3f(0, 1, 0));
    reference.setAlpha(1);
    reference.drawMesh(origin, unitX, unitY, unitZ, unitX, unitY, namedClass("metal"));

    ObjRenderer renderer(10, 10, true, true);
    QCOMPARE(renderer.renderClass(), QString("ObjRenderer"));
    renderer.begin();
    renderer.callGeneric(namedClass("metal"));
    renderer.setBackgroundColor(Vector3f(0, 0, 1));
    renderer.setTranslation(unitX);
    renderer.setScale(2);
    renderer.setRotation(Matrix4f::Rotation(unitZ, 1));
    renderer.setPivot(unitY);
    renderer.setPerspectiveAngle(30);
    renderer.callCommand("template", "anything");
    renderer.setColor(Vector3f(0, 1, 0));
    // Alpha differs from the reference on purpose, since it must not reach the file; the previous
    // colour must not either, even for a mesh.
    renderer.setAlpha(0.25);
    renderer.setPreviousColor(Vector3f(0, 0, 1));
    renderer.setPreviousAlpha(0.5);
    renderer.drawMesh(origin, unitX, unitY, unitZ, unitX, unitY, namedClass("metal"));
    renderer.end();

    QCOMPARE(renderer.getExportGroups().keys(), QStringList{"metal#00ff00"});
    QCOMPARE(objText(renderer), objText(reference));
}

void TestObjRenderer::writesFlatBoxWithoutNotANumber()
{
    ObjRenderer renderer(10, 10, false, false);
    renderer.begin();
    renderer.drawBox(origin, unitX, unitY, Vector3f(0, 0, 0), defaultClass());
    renderer.drawBox(origin, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), defaultClass());
    renderer.drawMesh(origin, unitX, unitY, unitZ, Vector3f(0, 0, 0), Vector3f(0, 0, 0), defaultClass());
    const QString text = objText(renderer);

    QVERIFY2(!text.contains("nan"), qPrintable(text));
    const QStringList faces = linesStartingWith(text, "f ");
    // Both large faces have a normal, as they point opposite ways. The third edge is zero, so the
    // four side faces have no area and are written as bare vertex numbers with repeated corners.
    QCOMPARE(faces.mid(0, 6), (QStringList{"f 1//1 2//1 3//1 4//1 ", "f 1//2 4//2 3//2 2//2 ", "f 1 1 2 2 ",
                                          "f 4 3 3 4 ", "f 1 4 4 1 ", "f 2 2 3 3 "}));
    // All corners of the second box are one point, which welds to vertex 5.
    QCOMPARE(faces[6], QString("f 5 5 5 5 "));
    // The flat box gives 2 normals and the point-sized box none. The mesh has one collapsed face,
    // which leaves it 5 of its 6.
    QCOMPARE(linesStartingWith(text, "vn ").size(), 2 + 0 + 5);
}

void TestObjRenderer::reportsFailedWrites_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("written");
    QTest::newRow("ordinary file") << "" << 2000 << true;
    // /dev/full is a Linux device that opens normally but refuses each write for lack of space.
    QTest::newRow("full disk") << "/dev/full" << 2000 << false;
    // A single box may fit into the buffers, so its failure shows only if writeObj pushes them out
    // before it reports.
    QTest::newRow("full disk, small export") << "/dev/full" << 1 << false;
}

// Files get the numeric lines without the stream's conversion; they must
// hold exactly the text a string stream gets, and a failed write must show.
void TestObjRenderer::reportsFailedWrites()
{
    QFETCH(QString, path);
    QFETCH(int, boxes);
    QFETCH(bool, written);
    if (!path.isEmpty() && !QFile::exists(path))
        QSKIP("no such device here");

    QTemporaryDir folder;
    QFile file(path.isEmpty() ? folder.filePath("out.obj") : path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    ObjRenderer renderer(10, 10, true, false);
    renderer.begin();
    // Alternating classes fills two groups, and the accented name checks that text outside ASCII
    // also arrives as in the string stream.
    for (int i = 0; i < boxes; i++)
        renderer.drawBox(Vector3f(i * 0.1f, 0, 0), unitX, unitY, unitZ, i % 2 ? defaultClass() : namedClass("m\u00e9tal"));
    QTextStream stream(&file);
    QCOMPARE(renderer.writeObj(stream), written);
    file.close();
    if (written) {
        // Opened without the Text flag, so that the bytes are compared as they are on disk, line
        // ends included.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), objText(renderer));
    }

    // The expected warning must be announced before the write that causes it; the test fails if it
    // does not arrive with exactly this text.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QTextStream readOnlyStream(&readOnly);
    QVERIFY(!renderer.writeObj(readOnlyStream));
}

// An OBJ reader that shares nothing with this code must read the file with
// the counts and group names we wrote.
void TestObjRenderer::independentReaderReadsFile()
{
    const QString assimp = QStandardPaths::findExecutable("assimp");
    // A missing tool fails the test instead of skipping it, so this check cannot drop out
    // unnoticed.
    if (assimp.isEmpty())
        QFAIL("assimp (Debian's assimp-utils) is needed to check the written file");

    ObjRenderer renderer(4, 6, true, true);
    renderer.begin();
    unitBox(renderer, namedClass("metal"));
    // The colour changes between primitives: the first box stays in metal#ff0000, the sphere and
    // the flat box go to #0000ff, and the triangle to metal#0000ff.
    renderer.setColor(Vector3f(0, 0, 1));
    renderer.drawSphere(Vector3f(3, 0, 0), 1, defaultClass());
    renderer.drawBox(origin, unitX, unitY, Vector3f(0, 0, 0), defaultClass());
    renderer.drawTriangle(unitX, unitY, unitZ, namedClass("metal"));

    QTemporaryDir folder;
    QFile file(folder.filePath("export.obj"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream stream(&file);
    QVERIFY(renderer.writeObj(stream));
    file.close();

    QProcess reader;
    reader.start(assimp, {"info", file.fileName(), "-r"});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    const QString report = QString::fromUtf8(reader.readAllStandardOutput());

    // Read raw, every face corner is a vertex of its own.
    const int sphereCorners = 6 * 3 + 6 * 3 * 4;
    // Box, sphere, flat box and triangle add up to 24 + 90 + 24 + 3 = 141 corners, and below to 6
    // + 24 + 6 + 1 = 37 faces. The flat box counts in full, as its faces without area are written
    // too.
    const int corners = 24 + sphereCorners + 24 + 3;
    const int faces = 6 + 24 + 6 + 1;
    QVERIFY2(report.contains(QRegularExpression(QString("\\nVertices:\\s+%1\\n").arg(corners))), qPrintable(report));
    QVERIFY2(report.contains(QRegularExpression(QString("\\nFaces:\\s+%1\\n").arg(faces))), qPrintable(report));
    // Cutting the report at this heading keeps a name that appears earlier from satisfying the
    // search.
    const QString hierarchy = report.mid(report.indexOf("Node hierarchy"));
    for (const QString name : {"#0000ff", "metal#0000ff", "metal#ff0000"})
        QVERIFY2(hierarchy.contains(QRegularExpression("\\W" + QRegularExpression::escape(name) + " \\(mesh")),
                 qPrintable(hierarchy));
}

QTEST_GUILESS_MAIN(TestObjRenderer)
#include "tst_objrenderer.moc"
