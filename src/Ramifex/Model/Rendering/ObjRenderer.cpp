#include "Ramifex/Model/Rendering/ObjRenderer.h"

#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/Rendering/ListGrowth.h"
#include "Ramifex/Model/Rendering/ObjTextWriter.h"
#include "VelmoraCore/GLEngine/FiniteVector.h"
#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Math/Matrix4f.h"

#include <QTextStream>

#include <cmath>

using VelmoraCore::GLEngine::isFinite;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

// The unit direction of latitude `theta` and longitude `phi` (degrees). The
// conversion factor is 3.1415/180 in single precision, a little below pi/180,
// and stays so: it decides where every exported sphere vertex lies.
Vector3f sphereDirection(double theta, double phi)
{
    const float degreesToRadians = 0.017452778f;
    const double t = theta * degreesToRadians;
    const double p = phi * degreesToRadians;
    return Vector3f(float(std::cos(t) * std::cos(p)), float(std::cos(t) * std::sin(p)), float(std::sin(t)));
}

// The eight corners of a parallelepiped, each sum formed once, so that the
// faces sharing a corner share its exact coordinates and weld.
struct Corners {
    Vector3f b, b1, b2, b3, b12, b13, b23, b123;

    Corners(Vector3f base, Vector3f d1, Vector3f d2, Vector3f d3)
        : b(base), b1(base + d1), b2(base + d2), b3(base + d3), b12(b1 + d2), b13(b1 + d3), b23(b2 + d3),
          b123(b12 + d3)
    {
    }
};

// The six sides of a box, each as its four corners counter-clockwise seen
// from outside a right-handed frame; a grid draws the same sides as outlines.
template <typename AddSide>
void forEachSide(const Corners& c, AddSide addSide)
{
    addSide(c.b, c.b2, c.b12, c.b1);
    addSide(c.b3, c.b13, c.b123, c.b23);
    addSide(c.b, c.b3, c.b23, c.b2);
    addSide(c.b1, c.b12, c.b123, c.b13);
    addSide(c.b, c.b1, c.b13, c.b3);
    addSide(c.b2, c.b23, c.b123, c.b12);
}

// The normal of a quad from its first, second and fourth corner.
Vector3f flatNormal(Vector3f c0, Vector3f c1, Vector3f c3)
{
    return Vector3f::cross(c1 - c0, c3 - c0).normalized();
}

bool isNumber(Vector3f v)
{
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

// One size check for all the vectors: boxes append them millions of times.
template <int count>
void appendAll(QVector<Vector3f>& list, const Vector3f (&vectors)[count])
{
    makeRoom(list, count);
    const int start = list.size();
    list.resize(start + count);
    std::copy(std::begin(vectors), std::end(vectors), list.begin() + start);
}

template <int count>
bool pairwiseDifferent(const Vector3f (&vectors)[count])
{
    for (int i = 1; i < count; i++)
        for (int j = 0; j < i; j++)
            if (vectors[i] == vectors[j])
                return false;
    return true;
}

// A box whose eight corners are numbers, all different, and whose six face
// normals exist and differ welds to the same pattern every time: its
// corners in the order of first appearance and one normal per face. Nearly
// every box of a build is one; it is appended to `group` in that welded
// form at once, exactly as the weld and the merge would leave it, and any
// other is left to them. Returns whether the box was appended.
bool appendDistinctBox(ExportGroup& group, const Corners& c)
{
    const Vector3f vertices[8] = {c.b, c.b2, c.b12, c.b1, c.b3, c.b13, c.b123, c.b23};
    const Vector3f normals[6] = {flatNormal(c.b, c.b2, c.b1), flatNormal(c.b3, c.b13, c.b23),
                                 flatNormal(c.b, c.b3, c.b2), flatNormal(c.b1, c.b12, c.b13),
                                 flatNormal(c.b, c.b1, c.b3), flatNormal(c.b2, c.b23, c.b12)};
    for (const Vector3f& v : vertices)
        if (!isNumber(v))
            return false;
    for (const Vector3f& n : normals)
        if (!isFinite(n))
            return false;
    if (!pairwiseDifferent(vertices) || !pairwiseDifferent(normals))
        return false;

    static const int faceCorners[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 5, 8, 2},
                                          {4, 3, 7, 6}, {1, 4, 6, 5}, {2, 8, 7, 3}};
    const int n = group.vertices.size();
    const int m = group.normals.size();
    appendAll(group.vertices, vertices);
    appendAll(group.normals, normals);
    for (int face = 0; face < 6; face++) {
        const int* corners = faceCorners[face];
        const int normal = m + face + 1;
        group.faces.append({FaceCorner(n + corners[0], normal), FaceCorner(n + corners[1], normal),
                            FaceCorner(n + corners[2], normal), FaceCorner(n + corners[3], normal)});
    }
    return true;
}

} // namespace

ObjRenderer::ObjRenderer(int latResolution, int longResolution, bool groupByTagging, bool groupByColor)
    : latResolution(latResolution), longResolution(longResolution), groupByTagging(groupByTagging),
      groupByColor(groupByColor)
{
}

ObjRenderer::~ObjRenderer() = default;

void ObjRenderer::begin()
{
    color = Vector3f(1, 0, 0);
}

void ObjRenderer::end() {}

QString ObjRenderer::renderClass()
{
    return QStringLiteral("ObjRenderer");
}

void ObjRenderer::drawBox(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID)
{
    const Corners c(base, dir1, dir2, dir3);
    selectGroup(classID->name, color);
    if (appendDistinctBox(exportGroups[currentGroup], c))
        return;
    ExportGroup& group = startPrimitive(classID);
    forEachSide(c, [&group](Vector3f c0, Vector3f c1, Vector3f c2, Vector3f c3) {
        addQuadFace(group, c0, c1, c2, c3);
    });
    finishPrimitive(true);
}

void ObjRenderer::drawMesh(Vector3f startBase, Vector3f startDir1, Vector3f startDir2, Vector3f endBase,
                           Vector3f endDir1, Vector3f endDir2, PrimitiveClass* classID)
{
    ExportGroup& group = startPrimitive(classID);
    const Vector3f s = startBase, s1 = startBase + startDir1, s2 = startBase + startDir2, s12 = s1 + startDir2;
    const Vector3f e = endBase, e1 = endBase + endDir1, e2 = endBase + endDir2, e12 = e1 + endDir2;
    addQuadFace(group, s, s2, s12, s1);
    addQuadFace(group, e, e1, e12, e2);
    addQuadFace(group, s, e, e2, s2);
    addQuadFace(group, s1, s12, e12, e1);
    addQuadFace(group, s, s1, e1, e);
    addQuadFace(group, s2, e2, e12, s12);
    finishPrimitive(true);
}

void ObjRenderer::drawGrid(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID)
{
    ExportGroup& group = startPrimitive(classID);
    const Corners c(base, dir1, dir2, dir3);
    forEachSide(c, [&group](Vector3f c0, Vector3f c1, Vector3f c2, Vector3f c3) {
        addEdgeLoop(group, c0, c1, c2, c3);
    });
    finishPrimitive(true);
}

void ObjRenderer::drawLine(Vector3f from, Vector3f to, PrimitiveClass* classID)
{
    ExportGroup& group = startPrimitive(classID);
    group.vertices << from << to;
    group.faces.append({FaceCorner(1, FaceCorner::noNormal), FaceCorner(2, FaceCorner::noNormal)});
    finishPrimitive(false);
}

void ObjRenderer::drawDot(Vector3f position, PrimitiveClass* classID)
{
    ExportGroup& group = startPrimitive(classID);
    group.vertices << position;
    group.faces.append({FaceCorner(1, FaceCorner::noNormal)});
    finishPrimitive(false);
}

void ObjRenderer::drawSphere(Vector3f center, float radius, PrimitiveClass* classID)
{
    ExportGroup& group = startPrimitive(classID);
    const ExportGroup& unit = unitSphere();
    const Matrix4f placement =
        Matrix4f::Translation(center.x, center.y, center.z) * Matrix4f::ScaleMatrix(radius, radius, radius);
    group.vertices.resize(unit.normals.size());
    Vector3f* vertex = group.vertices.data();
    for (const Vector3f& direction : unit.normals)
        *vertex++ = placement * direction;
    group.normals = unit.normals;
    group.faces = unit.faces;
    finishPrimitive(true);
}

void ObjRenderer::drawTriangle(Vector3f p1, Vector3f p2, Vector3f p3, PrimitiveClass* classID)
{
    ExportGroup& group = startPrimitive(classID);
    group.vertices << p1 << p2 << p3;
    group.faces.append({FaceCorner(1, FaceCorner::noNormal), FaceCorner(2, FaceCorner::noNormal),
                        FaceCorner(3, FaceCorner::noNormal)});
    finishPrimitive(false);
}

// A "template" primitive has no geometry to export.
void ObjRenderer::callGeneric(PrimitiveClass*) {}

void ObjRenderer::setColor(Vector3f rgb)
{
    color = rgb;
}

void ObjRenderer::setBackgroundColor(Vector3f) {}

// Groups are named by class and colour; an OBJ file has no transparency.
void ObjRenderer::setAlpha(double) {}

// A mesh is grouped by its current colour only.
void ObjRenderer::setPreviousColor(Vector3f) {}
void ObjRenderer::setPreviousAlpha(double) {}

// An OBJ file has no camera.
void ObjRenderer::setTranslation(Vector3f) {}
void ObjRenderer::setScale(double) {}
void ObjRenderer::setRotation(Matrix4f) {}
void ObjRenderer::setPivot(Vector3f) {}
void ObjRenderer::setPerspectiveAngle(double) {}
void ObjRenderer::callCommand(const QString&, const QString&) {}

void ObjRenderer::selectGroup(const QString& className, Vector3f rgb)
{
    if (selectionValid_ && className == selectedClass_ && rgb == selectedColor_)
        return;
    QString name;
    if (groupByTagging)
        name += className;
    if (groupByColor)
        name += colorName(rgb);
    if (name.isEmpty())
        name = QStringLiteral("default");
    if (!exportGroups.contains(name))
        exportGroups[name].name = name;
    currentGroup = name;
    selectedClass_ = className;
    selectedColor_ = rgb;
    selectionValid_ = true;
}

QString ObjRenderer::colorName(Vector3f rgb)
{
    static const char hexDigits[] = "0123456789abcdef";
    QString name(7, QLatin1Char('#'));
    for (int i = 0; i < 3; i++) {
        const float product = rgb[i] * 255.0f;
        const int channel = product >= 255.0f ? 255 : product > 0.0f ? int(product) : 0;
        name[1 + 2 * i] = QLatin1Char(hexDigits[channel >> 4]);
        name[2 + 2 * i] = QLatin1Char(hexDigits[channel & 15]);
    }
    return name;
}

void ObjRenderer::addQuadFace(ExportGroup& group, Vector3f c0, Vector3f c1, Vector3f c2, Vector3f c3)
{
    const int n = group.vertices.size();
    const int m = group.normals.size();
    appendAll(group.vertices, {c0, c1, c2, c3});
    const Vector3f normal = flatNormal(c0, c1, c3);
    if (!isFinite(normal)) {
        // Zero area: there is no normal to write, and "nan" would make
        // readers reject the file.
        group.faces.append({FaceCorner(n + 1, FaceCorner::noNormal), FaceCorner(n + 2, FaceCorner::noNormal),
                            FaceCorner(n + 3, FaceCorner::noNormal), FaceCorner(n + 4, FaceCorner::noNormal)});
        return;
    }
    appendAll(group.normals, {normal, normal, normal, normal});
    group.faces.append({FaceCorner(n + 1, m + 1), FaceCorner(n + 2, m + 2), FaceCorner(n + 3, m + 3),
                        FaceCorner(n + 4, m + 4)});
}

void ObjRenderer::addEdgeLoop(ExportGroup& group, Vector3f c0, Vector3f c1, Vector3f c2, Vector3f c3)
{
    const int n = group.vertices.size();
    appendAll(group.vertices, {c0, c1, c2, c3});
    const int none = FaceCorner::noNormal;
    group.faces.append({FaceCorner(n + 1, none), FaceCorner(n + 2, none)});
    group.faces.append({FaceCorner(n + 2, none), FaceCorner(n + 3, none)});
    group.faces.append({FaceCorner(n + 3, none), FaceCorner(n + 4, none)});
    group.faces.append({FaceCorner(n + 4, none), FaceCorner(n + 1, none)});
}

bool ObjRenderer::writeObj(QTextStream& stream)
{
    ObjTextWriter writer(stream);
    int vertexOffset = 0;
    int normalOffset = 0;
    for (auto group = exportGroups.cbegin(); group != exportGroups.cend(); ++group) {
        VelmoraCore::Logging::INFO(ObjTextWriter::lineSafeName(group.key()));
        if (!writer.writeGroup(group.key(), group.value(), vertexOffset, normalOffset))
            return false;
        vertexOffset += group->vertices.size();
        normalOffset += group->normals.size();
    }
    return writer.finish();
}

ExportGroup& ObjRenderer::startPrimitive(PrimitiveClass* classID)
{
    selectGroup(classID->name, color);
    primitive_.vertices.clear();
    primitive_.normals.clear();
    primitive_.faces.clear();
    return primitive_;
}

void ObjRenderer::finishPrimitive(bool weld)
{
    if (weld)
        primitive_.weldDuplicates();
    exportGroups[currentGroup].merge(primitive_);
}

// Rows from the south pole up, columns around the z axis; the neighbour
// angles are sums of the steps, as every exported sphere has them, and the
// first row has no second corner on the pole, so its cells are triangles.
const ExportGroup& ObjRenderer::unitSphere()
{
    if (unitSphereReady_)
        return unitSphere_;
    const double rowStep = 180.0 / latResolution;
    const double columnStep = 360.0 / longResolution;
    for (int i = 0; i < latResolution; i++) {
        const double theta = i * 180.0 / latResolution - 90.0;
        for (int j = 0; j < longResolution; j++) {
            const double phi = j * 360.0 / longResolution;
            const int n = unitSphere_.normals.size();
            unitSphere_.normals << sphereDirection(theta, phi);
            const bool hasSecondCorner = -90.0 < theta && theta < 90.0;
            if (hasSecondCorner)
                unitSphere_.normals << sphereDirection(theta, phi + columnStep);
            unitSphere_.normals << sphereDirection(theta + rowStep, phi + columnStep)
                                << sphereDirection(theta + rowStep, phi);
            const int corners = hasSecondCorner ? 4 : 3;
            FaceCorner entry[4];
            for (int k = 0; k < corners; k++)
                entry[k] = FaceCorner(n + k + 1, n + k + 1);
            unitSphere_.faces.append(entry, corners);
        }
    }
    unitSphereReady_ = true;
    return unitSphere_;
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
