/*
 * Supplies what scene objects share: ray tests that report no hit unless overridden, bounding box
 * arithmetic, and helpers that emit vertices with their normals. The box functions read from and
 * to, which derived classes have to fill in themselves. The vertex helpers depend on the caller's
 * glBegin mode: quads for those taking four corners, triangles for vertex3.
 */
#include "VelmoraCore/GLEngine/Object3D.h"

#include <GL/gl.h>

#include <algorithm>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

Object3D::~Object3D() = default;

QString Object3D::name() const
{
    return QStringLiteral("Object3D base");
}

void Object3D::setColor(Vector3f rgb, float alpha)
{
    primaryColor[0] = rgb.x;
    primaryColor[1] = rgb.y;
    primaryColor[2] = rgb.z;
    primaryColor[3] = alpha;
}

bool Object3D::intersectsRay(RayInfo*) const
{
    return false;
}

bool Object3D::intersectsAABB(Vector3f, Vector3f) const
{
    return false;
}

void Object3D::prepareForRaytracing()
{
}

void Object3D::getBoundingBox(Vector3f& boxFrom, Vector3f& boxTo) const
{
    boxFrom = from;
    boxTo = to;
}

void Object3D::expandBoundingBox(Vector3f& boxFrom, Vector3f& boxTo) const
{
    for (int i = 0; i < 3; i++) {
        // With the incoming value as second argument, a component that is not a number compares
        // false and leaves the box unchanged.
        boxFrom[i] = std::min(boxFrom[i], from[i]);
        boxTo[i] = std::max(boxTo[i], to[i]);
    }
}

void Object3D::extendAABB(Vector3f& boxFrom, Vector3f& boxTo, Vector3f point)
{
    for (int i = 0; i < 3; i++) {
        boxFrom[i] = std::min(boxFrom[i], point[i]);
        boxTo[i] = std::max(boxTo[i], point[i]);
    }
}

bool Object3D::boxOverlaps(Vector3f cellFrom, Vector3f cellTo) const
{
    // The boxes must overlap on all three axes. A box from 0 to 1 misses a cell from 1 to 2, as 1
    // > 1 fails, but meets one from 0.5 to 2.
    return cellTo.x > from.x && to.x > cellFrom.x
        && cellTo.y > from.y && to.y > cellFrom.y
        && cellTo.z > from.z && to.z > cellFrom.z;
}

namespace {
void normal(Vector3f n)
{
    glNormal3f(n.x, n.y, n.z);
}

void vertex(Vector3f p)
{
    glVertex3f(p.x, p.y, p.z);
}
} // namespace

void Object3D::vertex4(Vector3f a, Vector3f b, Vector3f c, Vector3f d)
{
    // One normal serves all four vertices and comes from a, b and d alone, so c should lie in
    // their plane. Corners (0,0,0), (1,0,0) and (0,1,0) for a, b and d give (0,0,1).
    normal(Vector3f::cross(b - a, d - a).normalized());
    vertex(a);
    vertex(b);
    vertex(c);
    vertex(d);
}

void Object3D::vertex4Reversed(Vector3f a, Vector3f b, Vector3f c, Vector3f d)
{
    // Negated to match the reversed vertex order, so winding and normal both face the other way.
    normal(-Vector3f::cross(b - a, d - a).normalized());
    vertex(d);
    vertex(c);
    vertex(b);
    vertex(a);
}

void Object3D::vertex3(Vector3f p1, Vector3f p2, Vector3f p3)
{
    normal(Vector3f::cross(p2 - p1, p3 - p1).normalized());
    vertex(p1);
    vertex(p2);
    vertex(p3);
}

void Object3D::vertex4Colored(const float colorA[4], Vector3f centreA, Vector3f a, Vector3f b,
                              const float colorB[4], Vector3f centreB, Vector3f c, Vector3f d)
{
    glColor4fv(colorA);
    // Normals point from the centre of each end towards the corner, so under smooth shading the
    // light varies across a side as if the tube were rounded.
    normal((a - centreA).normalized());
    vertex(a);
    normal((b - centreA).normalized());
    vertex(b);
    glColor4fv(colorB);
    normal((c - centreB).normalized());
    vertex(c);
    normal((d - centreB).normalized());
    vertex(d);
}

} // namespace GLEngine
} // namespace VelmoraCore
