#include "VelmoraCore/GLEngine/Box.h"

#include "VelmoraCore/GLEngine/FiniteVector.h"

#include <GL/gl.h>

#include <cmath>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

namespace {
// The same bound below which a triangle edge counts as degenerate.
constexpr float minimumSquaredEdge = RaytraceTriangle::minimumSquaredEdge;
constexpr float orthogonalityTolerance = 0.0001f;
} // namespace

Box::Box(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3)
    : base(base), dir1(dir1), dir2(dir2), dir3(dir3)
{
    from = base;
    to = base;
    extendAABB(from, to, base + dir1);
    extendAABB(from, to, base + dir2);
    extendAABB(from, to, base + dir3);
    extendAABB(from, to, base + dir1 + dir2);
    extendAABB(from, to, base + dir2 + dir3);
    extendAABB(from, to, base + dir1 + dir3);
    extendAABB(from, to, base + dir1 + dir2 + dir3);

    normal1 = Vector3f::cross(dir2, dir1).normalized();
    normal2 = Vector3f::cross(dir3, dir2).normalized();
    normal3 = Vector3f::cross(dir1, dir3).normalized();
    centre = base + dir1 * 0.5f + dir2 * 0.5f + dir3 * 0.5f;
    const float length1 = dir1.length(), length2 = dir2.length(), length3 = dir3.length();
    axis1 = dir1 * (1.0f / length1);
    axis2 = dir2 * (1.0f / length2);
    axis3 = dir3 * (1.0f / length3);
    half1 = length1 / 2;
    half2 = length2 / 2;
    half3 = length3 / 2;

    // A box flattened along one edge is the flat parallelogram of the other
    // two: a slab of no thickness across their common normal (the one face
    // normal that does not involve the short edge), as its triangles would
    // show it. With two short edges nothing is left that a ray could hit.
    Vector3f* axes[3] = {&axis1, &axis2, &axis3};
    float* halves[3] = {&half1, &half2, &half3};
    const Vector3f* faceNormalsWithout[3] = {&normal2, &normal3, &normal1};
    const float squaredLengths[3] = {dir1.sqrLength(), dir2.sqrLength(), dir3.sqrLength()};
    int shortEdges = 0;
    for (int i = 0; i < 3; i++) {
        if (squaredLengths[i] >= minimumSquaredEdge)
            continue;
        shortEdges++;
        const Vector3f flatNormal = *faceNormalsWithout[i];
        *axes[i] = flatNormal;
        *halves[i] = 0;
        for (Vector3f* n : {&normal1, &normal2, &normal3})
            if (!isFinite(*n))
                *n = flatNormal;
    }
    // A corner that is not a finite point leaves the slab test with no bound
    // at all, which would report a hit for every ray.
    degenerate = shortEdges >= 2 || !isFinite(centre) || !isFinite(axis1) || !isFinite(axis2) || !isFinite(axis3)
        || !isFinite(normal1) || !isFinite(normal2) || !isFinite(normal3);
}

QString Box::name() const
{
    return QStringLiteral("Box");
}

void Box::draw()
{
    // Corners are placed directly and the material is set inside the block,
    // so that consecutive boxes change no state and the driver can send them
    // in one batch: a matrix or material change between blocks costs a draw
    // call per box.
    const Vector3f o = base;
    glBegin(GL_QUADS);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, primaryColor);
    vertex4(o, o + dir2, o + dir2 + dir1, o + dir1);
    vertex4Reversed(o + dir3, o + dir3 + dir2, o + dir3 + dir2 + dir1, o + dir1 + dir3);
    vertex4(o, o + dir3, o + dir3 + dir2, o + dir2);
    vertex4Reversed(o + dir1, o + dir1 + dir3, o + dir1 + dir3 + dir2, o + dir1 + dir2);
    vertex4(o, o + dir1, o + dir1 + dir3, o + dir3);
    vertex4Reversed(o + dir2, o + dir2 + dir1, o + dir2 + dir1 + dir3, o + dir2 + dir3);
    glEnd();
}

bool Box::intersectsRay(RayInfo* ray) const
{
    if (degenerate)
        return false;
    if (!useTriangles)
        return intersectsSlabs(ray);
    return RaytraceTriangle::intersectFirst(triangles, ray);
}

bool Box::intersectsSlabs(RayInfo* ray) const
{
    const Vector3f s = ray->startPoint;
    const Vector3f d = ray->lineDirection;
    const Vector3f axes[3] = {axis1, axis2, axis3};
    const float halves[3] = {half1, half2, half3};
    float tNear = -1e37f, tFar = 1e37f;
    int nearCode = 0, farCode = 0;
    for (int i = 1; i <= 3; i++) {
        const Vector3f a = axes[i - 1];
        const float h = halves[i - 1];
        const float e = Vector3f::dot(a, centre - s);
        const float f = Vector3f::dot(a, d);
        if (std::fabs(f) > 1e-17f) {
            const float t1 = (e + h) / f;
            const float t2 = (e - h) / f;
            const int code = t1 > t2 ? i : 1 - i;
            const float tMin = std::fmin(t1, t2), tMax = std::fmax(t1, t2);
            if (tMin > tNear) {
                tNear = tMin;
                nearCode = code;
            }
            if (tMax < tFar) {
                tFar = tMax;
                farCode = code;
            }
            if (tNear > tFar || tFar < 0)
                return false;
        } else if (-e - h > 0 || h - e < 0) {
            return false;
        }
    }

    // Each face code names the outward normal of the face it was found on.
    auto faceNormal = [this](int code) {
        switch (code) {
        case 1: return normal2;
        case 2: return normal3;
        case 3: return normal1;
        case 0: return -normal2;
        case -1: return -normal3;
        default: return -normal1;
        }
    };
    if (tNear > 0) {
        ray->intersection = tNear;
        for (int i = 0; i < 4; i++)
            ray->color[i] = primaryColor[i];
        ray->normal = faceNormal(nearCode);
    } else {
        // Started inside: report the exit face in a colour that shows it.
        ray->intersection = tFar;
        ray->color[0] = 0;
        ray->color[1] = 1;
        ray->color[2] = 1;
        ray->color[3] = primaryColor[3];
        ray->normal = faceNormal(farCode);
    }
    // A flat box has no outside to point to: its face looks at the ray.
    if ((half1 == 0 || half2 == 0 || half3 == 0) && Vector3f::dot(ray->normal, d) > 0)
        ray->normal = -ray->normal;
    return true;
}

bool Box::intersectsAABB(Vector3f cellFrom, Vector3f cellTo) const
{
    return !degenerate && boxOverlaps(cellFrom, cellTo);
}

void Box::prepareForRaytracing()
{
    useTriangles = std::fabs(Vector3f::dot(dir1, dir2)) > orthogonalityTolerance
        || std::fabs(Vector3f::dot(dir2, dir3)) > orthogonalityTolerance
        || std::fabs(Vector3f::dot(dir1, dir3)) > orthogonalityTolerance;
    if (!useTriangles)
        return;
    triangles.clear();
    const Vector3f b = base;
    const float* c = primaryColor;
    auto quad = [&](Vector3f q1, Vector3f q2, Vector3f q3, Vector3f q4) {
        RaytraceTriangle::addQuad(q1, q2, q3, q4, true, &triangles, c[0], c[1], c[2], c[3]);
    };
    quad(b, b + dir1, b + dir1 + dir3, b + dir3);
    quad(b, b + dir3, b + dir3 + dir2, b + dir2);
    quad(b + dir1, b + dir1 + dir2, b + dir1 + dir2 + dir3, b + dir1 + dir3);
    quad(b + dir2, b + dir2 + dir3, b + dir1 + dir2 + dir3, b + dir1 + dir2);
    quad(b, b + dir2, b + dir1 + dir2, b + dir1);
    quad(b + dir3, b + dir3 + dir1, b + dir1 + dir2 + dir3, b + dir2 + dir3);
}

} // namespace GLEngine
} // namespace VelmoraCore
