#include "VelmoraCore/GLEngine/Sphere.h"

#include <QHash>
#include <QOpenGLContext>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

namespace {
constexpr int sphereSlices = 7;
constexpr int sphereStacks = 7;
} // namespace

Sphere::Sphere(Vector3f centre, float radius)
    : centre(centre), radius(radius)
{
    const Vector3f r(radius, radius, radius);
    from = centre - r;
    to = centre + r;
}

QString Sphere::name() const
{
    return QStringLiteral("Sphere");
}

unsigned int Sphere::sharedDisplayList()
{
    // A display list belongs to the context it was compiled in, so each
    // context (the viewer's, a test's, a preview's) gets its own, compiled
    // while that context is current and forgotten when it goes away.
    static QHash<QOpenGLContext*, GLuint> lists;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return 0;
    auto found = lists.constFind(context);
    if (found != lists.constEnd())
        return found.value();
    const GLuint list = glGenLists(1);
    if (list == 0)
        return 0;
    GLUquadric* unit = gluNewQuadric();
    gluQuadricDrawStyle(unit, GLU_FILL);
    glNewList(list, GL_COMPILE);
    gluSphere(unit, 1.0, sphereSlices, sphereStacks);
    glEndList();
    gluDeleteQuadric(unit);
    lists.insert(context, list);
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context] { lists.remove(context); });
    return list;
}

void Sphere::draw()
{
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, primaryColor);
    if (primaryColor[3] < 1)
        glEnable(GL_BLEND);
    glPushMatrix();
    glTranslatef(centre.x, centre.y, centre.z);
    const GLuint list = sharedDisplayList();
    if (list != 0) {
        glScalef(radius, radius, radius);
        glCallList(list);
    } else {
        // No list to call: tessellate this sphere on its own. Rare enough
        // that no sphere keeps a quadric for it.
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricDrawStyle(quadric, GLU_FILL);
        gluSphere(quadric, radius, sphereSlices, sphereStacks);
        gluDeleteQuadric(quadric);
    }
    glPopMatrix();
}

bool Sphere::intersectsRay(RayInfo* ray) const
{
    const Vector3f s = ray->startPoint;
    const Vector3f d = ray->lineDirection;
    const float b = 2 * Vector3f::dot(d, s - centre);
    const float a = Vector3f::dot(d, d);
    const float disc = b * b - 4 * a * ((centre - s).sqrLength() - radius * radius);
    if (disc < 0) {
        ray->intersection = -1;
        return false;
    }
    // The nearer root, also when it lies behind the start: callers reject
    // negative distances.
    const float t = (-b - std::sqrt(disc)) / (2 * a);
    ray->intersection = t;
    ray->normal = (s + d * t - centre).normalized();
    for (int i = 0; i < 4; i++)
        ray->color[i] = primaryColor[i];
    return true;
}

bool Sphere::intersectsAABB(Vector3f cellFrom, Vector3f cellTo) const
{
    float squaredDistance = 0;
    for (int i = 0; i < 3; i++) {
        if (centre[i] < cellFrom[i]) {
            const float gap = cellFrom[i] - centre[i];
            squaredDistance += gap * gap;
        } else if (centre[i] > cellTo[i]) {
            const float gap = centre[i] - cellTo[i];
            squaredDistance += gap * gap;
        }
    }
    return squaredDistance <= radius * radius;
}

} // namespace GLEngine
} // namespace VelmoraCore
