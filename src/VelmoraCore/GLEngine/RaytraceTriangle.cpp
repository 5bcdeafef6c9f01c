/*
 * Precomputes for each triangle three axes that turn a point of its plane into barycentric weights
 * by dot products, which intersect then uses to reject misses and to blend normals and colours.
 * These fields are derived in the constructor alone, so moving a vertex later leaves them stale. A
 * default-constructed triangle counts as degenerate and reports no hit.
 */
#include "VelmoraCore/GLEngine/RaytraceTriangle.h"

#include "VelmoraCore/GLEngine/FiniteVector.h"

#include "VelmoraCore/GLEngine/Object3D.h"

#include <cmath>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

namespace {
// The part of `u` orthogonal to `v`, scaled so that its dot product with
// `u` is 1: the gradient of a barycentric weight.
Vector3f weightAxis(Vector3f u, Vector3f v)
{
    // For u = (2, 2, 0) and v = (4, 0, 0), w is (0, 2, 0) and the result (0, 0.5, 0), whose
    // product with u is 1 and with v is 0. A zero v or w divides by zero; the constructor
    // recognises the non-finite result.
    const Vector3f w = u - v * (Vector3f::dot(v, u) / v.sqrLength());
    return w * (1.0f / w.sqrLength());
}

bool inUnitInterval(float w)
{
    return w > 0 && w <= 1;
}

void copyColor(float* target, const float* source)
{
    for (int i = 0; i < 4; i++)
        target[i] = source[i];
}
} // namespace

RaytraceTriangle::RaytraceTriangle(Vector3f p1, Vector3f p2, Vector3f p3,
                                   Vector3f normal1, Vector3f normal2, Vector3f normal3)
    : p1(p1), p2(p2), p3(p3), normal1(normal1), normal2(normal2), normal3(normal3)
{
    const Vector3f e1 = p2 - p1;
    const Vector3f e2 = p3 - p1;
    // Each weight is 1 at its own vertex and 0 along the opposite edge. The first is measured from
    // p3 and the others from p1, and intersect has to subtract the same points.
    weightAxis3 = weightAxis(e2, e1);
    weightAxis1 = weightAxis(p1 - p3, p2 - p3);
    weightAxis2 = weightAxis(e1, e2);
    degenerate = !isFinite(weightAxis1) || !isFinite(weightAxis2) || !isFinite(weightAxis3)
        || e2.sqrLength() < minimumSquaredEdge || e1.sqrLength() < minimumSquaredEdge
        || (p2 - p3).sqrLength() < minimumSquaredEdge;
    // Not normalised, as the length cancels out of the hit distance. Its direction decides which
    // side a single-sided triangle is hit from.
    planeNormal = Vector3f::cross(p3 - p1, p2 - p1);
}

bool RaytraceTriangle::intersect(RayInfo* ray) const
{
    if (degenerate)
        return false;
    const Vector3f d = ray->lineDirection;
    const float c = Vector3f::dot(planeNormal, d);
    if ((singleSided && c > 0) || c == 0)
        return false;
    // Negative when the plane lies behind the start; the caller has to filter by distance.
    const float t = Vector3f::dot(planeNormal, p1 - ray->startPoint) / c;
    const Vector3f x = ray->startPoint + d * t;
    const float w3 = Vector3f::dot(x - p1, weightAxis3);
    if (!inUnitInterval(w3))
        return false;
    const float w1 = Vector3f::dot(x - p3, weightAxis1);
    if (!inUnitInterval(w1))
        return false;
    const float w2 = Vector3f::dot(x - p1, weightAxis2);
    if (!inUnitInterval(w2))
        return false;

    // Outputs are written only once the three weights have passed, so a miss leaves the ray as it
    // was.
    ray->intersection = t;
    Vector3f n = normal1 * w1 + normal2 * w2 + normal3 * w3;
    if (!singleSided && Vector3f::dot(d, n) > 0)
        n = -n;
    ray->normal = n;
    for (int i = 0; i < 3; i++)
        ray->color[i] = w1 * color1[i] + w2 * color2[i] + w3 * color3[i];
    ray->color[3] = 1.0f;
    return true;
}

bool RaytraceTriangle::intersectFirst(const QVector<RaytraceTriangle>& list, RayInfo* ray)
{
    // List order decides even if a later triangle is nearer. Among the single-sided faces of a
    // convex body a ray enters through one at most.
    for (const RaytraceTriangle& triangle : list)
        if (triangle.intersect(ray))
            return true;
    return false;
}

void RaytraceTriangle::expandBoundingBox(Vector3f& from, Vector3f& to) const
{
    Object3D::extendAABB(from, to, p1);
    Object3D::extendAABB(from, to, p2);
    Object3D::extendAABB(from, to, p3);
}

void RaytraceTriangle::setColors(const float rgba[4])
{
    copyColor(color1, rgba);
    copyColor(color2, rgba);
    copyColor(color3, rgba);
}

void RaytraceTriangle::addQuad(Vector3f q1, Vector3f q2, Vector3f q3, Vector3f q4, bool flip,
                               QVector<RaytraceTriangle>* list, float r, float g, float b, float alpha)
{
    // For q1 at the origin, q2 = (1, 0, 0) and q4 = (0, 1, 0), rays travelling along +z hit, and
    // the unflipped normal (0, 0, -1) faces them. The flip turns the shading normal only, not the
    // side that is hit.
    Vector3f n = Vector3f::cross(q2 - q1, q4 - q1).normalized();
    if (!flip)
        n = -n;
    const float rgba[4] = {r, g, b, alpha};
    RaytraceTriangle first(q1, q2, q4, n, n, n);
    first.setColors(rgba);
    RaytraceTriangle second(q3, q4, q2, n, n, n);
    second.setColors(rgba);
    list->append(first);
    list->append(second);
}

} // namespace GLEngine
} // namespace VelmoraCore
