/*
 * Draws the twelve edges of a box spanned by three direction vectors from a base corner, in one
 * unlit colour; the constructor records the two opposite corners that the inherited bounding box
 * functions read.
 */
#include "VelmoraCore/GLEngine/Grid.h"

#include <GL/gl.h>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

namespace {
void vertex(Vector3f p)
{
    glVertex3f(p.x, p.y, p.z);
}
} // namespace

Grid::Grid(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3)
    : base(base), dir1(dir1), dir2(dir2), dir3(dir3)
{
    // Taken as they are, not sorted, also for a negative direction.
    from = base;
    to = base + dir1 + dir2 + dir3;
}

QString Grid::name() const
{
    return QStringLiteral("Grid");
}

void Grid::draw()
{
    glPushMatrix();
    glTranslatef(base.x, base.y, base.z);
    glLineWidth(1);
    glDisable(GL_LIGHTING);
    glColor4fv(primaryColor);
    const Vector3f o;
    // Corners are relative to base, which the translation above already adds.
    glBegin(GL_LINE_LOOP);
    vertex(o);
    vertex(dir2);
    vertex(dir2 + dir1);
    vertex(dir1);
    glEnd();
    glBegin(GL_LINE_LOOP);
    vertex(dir3);
    vertex(dir2 + dir3);
    vertex(dir1 + dir2 + dir3);
    vertex(dir1 + dir3);
    glEnd();
    // Joins the two loops: the two ends of each segment differ by dir3 alone, which gives the last
    // four edges.
    glBegin(GL_LINES);
    vertex(dir3);
    vertex(o);
    vertex(dir2);
    vertex(dir2 + dir3);
    vertex(dir1 + dir2);
    vertex(dir1 + dir2 + dir3);
    vertex(dir1);
    vertex(dir1 + dir3);
    glEnd();
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

} // namespace GLEngine
} // namespace VelmoraCore
