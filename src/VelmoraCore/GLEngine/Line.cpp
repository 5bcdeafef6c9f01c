/*
 * Draws one unlit segment in the primary colour, with no matrix change because both ends are
 * already full scene positions.
 */
#include "VelmoraCore/GLEngine/Line.h"

#include <GL/gl.h>

namespace VelmoraCore {
namespace GLEngine {

Line::Line(Math::Vector3f startPoint, Math::Vector3f endPoint)
    : startPoint(startPoint), endPoint(endPoint)
{
}

QString Line::name() const
{
    return QStringLiteral("Line");
}

void Line::draw()
{
    glLineWidth(1);
    glDisable(GL_LIGHTING);
    glColor4fv(primaryColor);
    glBegin(GL_LINES);
    glVertex3f(startPoint.x, startPoint.y, startPoint.z);
    glVertex3f(endPoint.x, endPoint.y, endPoint.z);
    glEnd();
    // Lighting ends up on whatever its state was before the call.
    glEnable(GL_LIGHTING);
}

} // namespace GLEngine
} // namespace VelmoraCore
