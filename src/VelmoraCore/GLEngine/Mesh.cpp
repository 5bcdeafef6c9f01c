/*
 * Draws a tube as four blended quads and lets rays hit the same four sides as triangles, with both
 * ends left open. The constructor takes the bounding box from the eight corners;
 * prepareForRaytracing stores the triangle list and rebuilds the box, and intersectsRay then reads
 * the stored list. The geometry fields are public, so a later change reaches draw at once, but the
 * stored triangles and the box only when the mesh is prepared again.
 */
#include "VelmoraCore/GLEngine/Mesh.h"

#include <GL/gl.h>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

Mesh::Mesh(Vector3f startBase, Vector3f startDir1, Vector3f startDir2,
           Vector3f endBase, Vector3f endDir1, Vector3f endDir2)
    : startBase(startBase), startDir1(startDir1), startDir2(startDir2),
      endBase(endBase), endDir1(endDir1), endDir2(endDir2)
{
    // Seeded with a real corner; starting from the zero vector would stretch the box to the
    // origin.
    from = startBase;
    to = startBase;
    extendAABB(from, to, startBase + startDir1);
    extendAABB(from, to, startBase + startDir2);
    extendAABB(from, to, startBase + startDir1 + startDir2);
    extendAABB(from, to, endBase);
    extendAABB(from, to, endBase + endDir1);
    extendAABB(from, to, endBase + endDir2);
    extendAABB(from, to, endBase + endDir1 + endDir2);
}

QString Mesh::name() const
{
    return QStringLiteral("Mesh");
}

void Mesh::draw()
{
    glPushMatrix();
    glTranslatef(startBase.x, startBase.y, startBase.z);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    // The open ends let the inner faces show, so back faces must be drawn too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 0.5f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 127);
    // The tracked material parameters are chosen before tracking is enabled, so that the current
    // colour never overwrites others.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);

    const Vector3f o;
    // The matrix is already moved to startBase, so end positions are taken relative to it: a start
    // at x = 2 and an end at x = 5 give e.x = 3.
    const Vector3f e = endBase - startBase;
    const Vector3f centreA = startDir1 * 0.5f + startDir2 * 0.5f;
    const Vector3f centreB = e + endDir1 * 0.5f + endDir2 * 0.5f;
    const float* a = primaryColor;
    const float* b = secondaryColor;
    glBegin(GL_QUADS);
    // Each side runs along a start edge and back along the matching end edge; swapping the last
    // two corners would make the quad cross itself.
    vertex4Colored(a, centreA, o, startDir1, b, centreB, e + endDir1, e);
    vertex4Colored(a, centreA, o, startDir2, b, centreB, e + endDir2, e);
    vertex4Colored(a, centreA, startDir1, startDir1 + startDir2, b, centreB, e + endDir1 + endDir2, e + endDir1);
    vertex4Colored(a, centreA, startDir2, startDir1 + startDir2, b, centreB, e + endDir1 + endDir2, e + endDir2);
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}

QVector<RaytraceTriangle> Mesh::makeTriangles() const
{
    QVector<RaytraceTriangle> list;
    // Room for four sides of two triangles each.
    list.reserve(8);
    const Vector3f sB = startBase, eB = endBase;
    const float* c = primaryColor;
    auto quad = [&](Vector3f q1, Vector3f q2, Vector3f q3, Vector3f q4) {
        RaytraceTriangle::addQuad(q1, q2, q3, q4, true, &list, c[0], c[1], c[2], c[3]);
    };
    quad(sB, sB + startDir1, eB + endDir1, eB);
    quad(sB, eB, eB + endDir2, sB + startDir2);
    quad(sB + startDir1, sB + startDir1 + startDir2, eB + endDir1 + endDir2, eB + endDir1);
    quad(sB + startDir2, eB + endDir2, eB + endDir1 + endDir2, sB + startDir1 + startDir2);
    return list;
}

void Mesh::prepareForRaytracing()
{
    triangles = makeTriangles();
    // Restarts the box from a corner instead of growing the old one, so it can also shrink when
    // the fields have changed.
    from = startBase;
    to = startBase;
    for (const RaytraceTriangle& triangle : triangles)
        triangle.expandBoundingBox(from, to);
}

bool Mesh::intersectsRay(RayInfo* ray) const
{
    // An unprepared mesh (the viewer's depth probe) tests a list of its own,
    // so that concurrent readers never see the object change.
    if (triangles.isEmpty())
        return RaytraceTriangle::intersectFirst(makeTriangles(), ray);
    return RaytraceTriangle::intersectFirst(triangles, ray);
}

bool Mesh::intersectsAABB(Vector3f cellFrom, Vector3f cellTo) const
{
    // The triangles span exactly the eight corners the constructor's box
    // was made of, so the box needs no rebuilding here.
    return boxOverlaps(cellFrom, cellTo);
}

} // namespace GLEngine
} // namespace VelmoraCore
