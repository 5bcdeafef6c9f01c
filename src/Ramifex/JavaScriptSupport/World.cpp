/*
 * Puts spheres into the viewer with a current colour and opacity that the World object keeps
 * between calls. A script call enters through a native function, which checks the this-object and
 * the argument count, converts the arguments and passes them to the matching slot. The slot then
 * tests the numbers inside guard(): unusable ones are logged and dropped, and the program goes on.
 */
#include "Ramifex/JavaScriptSupport/World.h"

#include "Ramifex/JavaScriptSupport/ScriptAbort.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Sphere.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QScriptContext>
#include <QScriptEngine>

#include <cmath>

using VelmoraCore::Logging::WARNING;
using VelmoraCore::Math::Vector3f;

namespace Ramifex {
namespace JavaScriptSupport {

namespace {

bool isFinite(const Vector3& v)
{
    return std::isfinite(v.getX()) && std::isfinite(v.getY()) && std::isfinite(v.getZ());
}

} // namespace

World::World(VelmoraCore::GLEngine::EngineWidget* engine, Vector3f rgb, float alpha, ScriptAbort* abort)
    : engine(engine), rgb(rgb), alpha(alpha), abort(abort)
{
}

void World::addSphere2(Ramifex::JavaScriptSupport::Vector3 center, float radius)
{
    abort->guard([&] {
        // A sphere at no place or of no size would poison the viewer's
        // bounding box, and with it the camera and the ray tracer's grid.
        if (!isFinite(center) || !std::isfinite(radius)) {
            // Reached for instance by a centre {x: 1, y: 2}: the missing z reads as NaN.
            WARNING(QString("addSphere: the centre %1 and the radius %2 must be finite numbers; no sphere was added.")
                        .arg(center.toString(), QString::number(radius, 'g', 6)));
            return;
        }
        // Needs the test above to come first, since NaN < 0 is false and would pass here. A radius
        // of 0 is accepted.
        if (radius < 0) {
            WARNING(QString("addSphere: the radius %1 is negative; no sphere was added.")
                        .arg(QString::number(radius, 'g', 6)));
            return;
        }
        auto* sphere = new VelmoraCore::GLEngine::Sphere(Vector3f(center.getX(), center.getY(), center.getZ()), radius);
        // The sphere gets the colour current at this moment; a later setColor does not go back to
        // spheres already added.
        sphere->setColor(rgb, alpha);
        engine->addObject(sphere);
    });
}

void World::setColor2(Ramifex::JavaScriptSupport::Vector3 color, float opacity)
{
    abort->guard([&] {
        // The colour reaches every later sphere's drawing and shading.
        if (!isFinite(color) || !std::isfinite(opacity)) {
            WARNING(QString("setColor: the colour %1 and the opacity %2 must be finite numbers; the colour was not "
                            "changed.")
                        .arg(color.toString(), QString::number(opacity, 'g', 6)));
            return;
        }
        // Both values are assigned only after both have passed the test, so a refused call never
        // leaves a new colour with an old opacity.
        rgb = Vector3f(color.getX(), color.getY(), color.getZ());
        alpha = opacity;
    });
}

void World::clear()
{
    // The current colour and opacity stay as they are, so spheres added afterwards still use them.
    abort->guard([&] { engine->clearWorld(); });
}

namespace {

using WorldMember = void (World::*)(Vector3, float);

// What both native functions share: the this-object check, the argument
// count and the conversions.
QScriptValue callWithTwoArguments(QScriptContext* context, const char* name, WorldMember member)
{
    // The cast gives null when the function was detached, as in "var f = World.addSphere; f(v,
    // 1)". The TypeError is a script exception, which the program can catch.
    auto* world = qobject_cast<World*>(context->thisObject().toQObject());
    if (!world)
        return context->throwError(QScriptContext::TypeError,
                                   QString("%1 must be called on the World object.").arg(name));
    // A wrong count is milder than a wrong this-object: the call does nothing but warn, and the
    // program continues with undefined as the result.
    if (context->argumentCount() != 2) {
        WARNING(QString("%1 expected two arguments..").arg(name));
        return QScriptValue(QScriptValue::UndefinedValue);
    }
    Vector3 vector;
    // Neither conversion rejects anything itself. A second argument such as "abc" becomes NaN and
    // is refused by the slot's own test.
    vector3FromScript(context->argument(0), vector);
    (world->*member)(vector, float(context->argument(1).toNumber()));
    return QScriptValue(QScriptValue::UndefinedValue);
}

} // namespace

QScriptValue worldAddSphere(QScriptContext* context, QScriptEngine*)
{
    return callWithTwoArguments(context, "addSphere", &World::addSphere2);
}

QScriptValue worldSetColor(QScriptContext* context, QScriptEngine*)
{
    return callWithTwoArguments(context, "setColor", &World::setColor2);
}

} // namespace JavaScriptSupport
} // namespace Ramifex
