/*
 * Turns the draw calls of a build into viewer objects and passes the background and camera
 * settings on to the engine at once. A build is bracketed by begin(), which resets the current
 * colour, and end(), which asks for the redraw. In between, the colour setters only store state
 * that later draw calls read, so they must come before the primitive they are meant for. Most
 * shapes go through add(), while drawMesh() also needs the previous colour and alpha, which
 * begin() leaves as they are.
 */
#include "Ramifex/Model/Rendering/OpenGLRenderer.h"

#include "Ramifex/Model/PrimitiveClass.h"
#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/Dot.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Grid.h"
#include "VelmoraCore/GLEngine/Line.h"
#include "VelmoraCore/GLEngine/Mesh.h"
#include "VelmoraCore/GLEngine/Sphere.h"
#include "VelmoraCore/GLEngine/Triangle.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QColor>

namespace Ramifex {
namespace Model {
namespace Rendering {

using namespace VelmoraCore::GLEngine;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {
// The viewer's objects keep their material alive after the rule set that
// made it is gone. A record the rule set does not share (made on a caller's
// stack) is pointed at without ownership.
std::shared_ptr<PrimitiveClass> share(PrimitiveClass* classID)
{
    if (!classID)
        return nullptr;
    // Unlike shared_from_this(), this does not throw for a record without a shared owner: lock()
    // gives an empty pointer, which selects the fallback below.
    std::shared_ptr<PrimitiveClass> shared = classID->weak_from_this().lock();
    // The aliasing constructor with an empty owner gives a pointer that is not null but has a use
    // count of 0 and deletes nothing. The record must therefore outlive each use of the object
    // that points to it.
    return shared ? shared : std::shared_ptr<PrimitiveClass>(std::shared_ptr<PrimitiveClass>(), classID);
}

// Expects 0..1 and does not clamp: 0.5 gives 127.5 and so 127, while 1.1 gives 280, outside the
// range QColor accepts.
int channel(float value)
{
    // Truncated, not rounded: k/255 comes back as exactly k.
    return int(value * 255);
}
} // namespace

// The engine is borrowed: it must not be null and has to outlive the calls made here.
OpenGLRenderer::OpenGLRenderer(EngineWidget* engine)
    : engine(engine)
{
}

OpenGLRenderer::~OpenGLRenderer() = default;

void OpenGLRenderer::begin()
{
    engine->clearWorld();
    engine->setBackgroundColor(QColor(0, 0, 0, 255));
    color = Vector3f(1, 0, 0);
    alpha = 1.0;
}

void OpenGLRenderer::end()
{
    VelmoraCore::Logging::INFO(QString("Build done. Created %1 objects.").arg(engine->getObjects().size()));
    engine->requireRedraw();
}

void OpenGLRenderer::add(Object3D* object, PrimitiveClass* classID)
{
    object->primitiveClass = share(classID);
    object->setColor(color, float(alpha));
    engine->addObject(object);
}

void OpenGLRenderer::drawBox(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID)
{
    add(new Box(base, dir1, dir2, dir3), classID);
}

void OpenGLRenderer::drawMesh(Vector3f startBase, Vector3f startDir1, Vector3f startDir2, Vector3f endBase,
                              Vector3f endDir1, Vector3f endDir2, PrimitiveClass* classID)
{
    auto* mesh = new Mesh(startBase, startDir1, startDir2, endBase, endDir1, endDir2);
    // Bypasses add(), which would make the current colour the primary one; here that place belongs
    // to the previous colour.
    mesh->primitiveClass = share(classID);
    // The tube fades from the previous state's colour at its start frame to
    // the current one at its end frame.
    mesh->secondaryColor[0] = color.x;
    mesh->secondaryColor[1] = color.y;
    mesh->secondaryColor[2] = color.z;
    mesh->secondaryColor[3] = float(alpha);
    mesh->setColor(previousColor, float(previousAlpha));
    engine->addObject(mesh);
}

void OpenGLRenderer::drawGrid(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID)
{
    add(new Grid(base, dir1, dir2, dir3), classID);
}

void OpenGLRenderer::drawLine(Vector3f from, Vector3f to, PrimitiveClass* classID)
{
    add(new Line(from, to), classID);
}

void OpenGLRenderer::drawDot(Vector3f position, PrimitiveClass* classID)
{
    add(new Dot(position), classID);
}

void OpenGLRenderer::drawSphere(Vector3f center, float radius, PrimitiveClass* classID)
{
    add(new Sphere(center, radius), classID);
}

void OpenGLRenderer::drawTriangle(Vector3f p1, Vector3f p2, Vector3f p3, PrimitiveClass* classID)
{
    add(new Triangle(p1, p2, p3), classID);
}

void OpenGLRenderer::setColor(Vector3f rgb)
{
    color = rgb;
}

void OpenGLRenderer::setBackgroundColor(Vector3f rgb)
{
    // The background is opaque whatever the current alpha is.
    engine->setBackgroundColor(QColor(channel(rgb.x), channel(rgb.y), channel(rgb.z), 255));
}

void OpenGLRenderer::setAlpha(double a)
{
    alpha = a;
}

void OpenGLRenderer::setPreviousColor(Vector3f rgb)
{
    previousColor = rgb;
}

void OpenGLRenderer::setPreviousAlpha(double a)
{
    previousAlpha = a;
}

void OpenGLRenderer::setTranslation(Vector3f translation)
{
    engine->setTranslation(translation);
}

void OpenGLRenderer::setScale(double scale)
{
    engine->setScale(scale);
}

void OpenGLRenderer::setRotation(Matrix4f rotation)
{
    engine->setRotation(rotation);
}

void OpenGLRenderer::setPivot(Vector3f pivot)
{
    engine->setPivot(pivot);
}

void OpenGLRenderer::setPerspectiveAngle(double angle)
{
    engine->setPerspectiveAngle(angle);
    // Comes after the new angle is set, so that the update can work from it.
    engine->updatePerspective();
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
