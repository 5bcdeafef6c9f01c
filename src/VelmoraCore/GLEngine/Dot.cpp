/*
 * Draws one coloured point whose bounding box has no extent.
 */
#include "VelmoraCore/GLEngine/Dot.h"

#include <GL/gl.h>

namespace VelmoraCore {
namespace GLEngine {

Dot::Dot(Math::Vector3f position)
    : position(position)
{
    from = position;
    to = position;
}

QString Dot::name() const
{
    return QStringLiteral("Dot");
}

void Dot::draw()
{
    // With lighting on, OpenGL would take the colour from the material, not from glColor4fv.
    glDisable(GL_LIGHTING);
    glColor4fv(primaryColor);
    glBegin(GL_POINTS);
    glVertex3f(position.x, position.y, position.z);
    glEnd();
    glEnable(GL_LIGHTING);
}

} // namespace GLEngine
} // namespace VelmoraCore
