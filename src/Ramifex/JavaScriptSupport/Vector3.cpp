/*
 * Carries three floats between programs and C++ in both directions. The constructor gives a
 * program a live object with slots, while the two conversions read an object by property names and
 * write a plain one. Numbers are not checked here: NaN and infinity pass through for the receiver
 * to judge.
 */
#include "Ramifex/JavaScriptSupport/Vector3.h"

#include <QScriptContext>
#include <QScriptEngine>

#include <cmath>
#include <limits>

namespace Ramifex {
namespace JavaScriptSupport {

// Copies just the numbers. QObject itself cannot be assigned, so the target keeps its own parent
// and connections.
Vector3& Vector3::operator=(const Vector3& other)
{
    x = other.x;
    y = other.y;
    z = other.z;
    return *this;
}

QString Vector3::toString() const
{
    // Six significant digits: 1234567 is written as 1.23457e+06.
    return QString("(%1,%2,%3)")
        .arg(QString::number(x, 'g', 6), QString::number(y, 'g', 6), QString::number(z, 'g', 6));
}

float Vector3::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void Vector3::add(Ramifex::JavaScriptSupport::Vector3 rhs)
{
    x += rhs.x;
    y += rhs.y;
    z += rhs.z;
}

namespace {

// A missing property reads as an invalid value, which would convert to 0.
float component(const QScriptValue& value, const char* name)
{
    const QScriptValue property = value.property(name);
    return property.isValid() ? float(property.toNumber()) : std::numeric_limits<float>::quiet_NaN();
}

} // namespace

void vector3FromScript(const QScriptValue& value, Vector3& out)
{
    out.setX(component(value, "x"));
    out.setY(component(value, "y"));
    out.setZ(component(value, "z"));
}

QScriptValue vector3ToScript(QScriptEngine* engine, const Vector3& v)
{
    QScriptValue object = engine->newObject();
    object.setProperty("x", v.getX());
    object.setProperty("y", v.getY());
    object.setProperty("z", v.getZ());
    return object;
}

QScriptValue vector3Constructor(QScriptContext* context, QScriptEngine* engine)
{
    // The engine's garbage collector deletes this object. Returned from a constructor call, it
    // replaces the one that new had made.
    QScriptValue vector = engine->newQObject(new Vector3(), QScriptEngine::ScriptOwnership);
    if (context->argumentCount() == 3) {
        // Through the properties, so that any value converts as a number.
        vector.setProperty("x", context->argument(0).toNumber());
        vector.setProperty("y", context->argument(1).toNumber());
        vector.setProperty("z", context->argument(2).toNumber());
    }
    return vector;
}

} // namespace JavaScriptSupport
} // namespace Ramifex
