/*
 * Wraps one RaytraceTriangle as a scene object: the constructor builds it with the same normal at
 * all three corners and singleSided off, and intersectsRay hands rays to it. Its colours are set
 * in prepareForRaytracing, which VoxelStepper::registerObject calls, so that step comes before
 * tracing.
 */
#include "VelmoraCore/GLEngine/Triangle.h"

#include <GL/gl.h>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

namespace {
RaytraceTriangle doubleSided(Vector3f p1, Vector3f p2, Vector3f p3)
{
    // The cross product takes p3 before p2: corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give the
    // normal (0, 0, -1).
    const Vector3f n = Vector3f::cross(p3 - p1, p2 - p1).normalized();
    RaytraceTriangle triangle(p1, p2, p3, n, n, n);
    triangle.singleSided = false;
    return triangle;
}
} // namespace

Triangle::Triangle(Vector3f p1, Vector3f p2, Vector3f p3)
    : triangle(doubleSided(p1, p2, p3)), p1(p1), p2(p2), p3(p3)
{
    from = p1;
    to = p1;
    extendAABB(from, to, p2);
    extendAABB(from, to, p3);
}

QString Triangle::name() const
{
    return QStringLiteral("Triangle");
}

void Triangle::draw()
{
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, primaryColor);
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMaterialf(GL_FRONT, GL_SHININESS, 127);
    glBegin(GL_TRIANGLES);
    vertex3(p1, p2, p3);
    glEnd();
}

bool Triangle::intersectsRay(RayInfo* ray) const
{
    return triangle.intersect(ray);
}

bool Triangle::intersectsAABB(Vector3f cellFrom, Vector3f cellTo) const
{
    return boxOverlaps(cellFrom, cellTo);
}

void Triangle::prepareForRaytracing()
{
    triangle.setColors(primaryColor);
}

} // namespace GLEngine
} // namespace VelmoraCore
