#pragma once

#include <QMetaType>
#include <QObject>
#include <QScriptValue>
#include <QString>

class QScriptContext;
class QScriptEngine;

namespace Ramifex {
namespace JavaScriptSupport {

// The three-number value that programs pass to World and to each other: a
// point, a direction or an RGB colour. A QObject so that scripts see its
// members, yet copyable so that slots can take it by value.
class Vector3 : public QObject {
    Q_OBJECT
    Q_PROPERTY(float x READ getX WRITE setX)
    Q_PROPERTY(float y READ getY WRITE setY)
    Q_PROPERTY(float z READ getZ WRITE setZ)
public:
    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    // A new object without parent holding the same numbers.
    Vector3(const Vector3& other) : QObject(), x(other.x), y(other.y), z(other.z) {}
    Vector3& operator=(const Vector3& other);

    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    void setX(float value) { x = value; }
    void setY(float value) { y = value; }
    void setZ(float value) { z = value; }

public slots:
    QString toString() const;
    float length() const;
    // Adds component by component into this vector.
    void add(Ramifex::JavaScriptSupport::Vector3 rhs);

private:
    float x = 0;
    float y = 0;
    float z = 0;
};

// The conversions registered for the type: any script object with the
// properties "x", "y" and "z" reads as a vector (a missing one as NaN); a
// vector becomes a plain object with those three numbers.
void vector3FromScript(const QScriptValue& value, Vector3& out);
QScriptValue vector3ToScript(QScriptEngine* engine, const Vector3& v);

// The global "Vector3": with exactly three arguments their values, else
// (0, 0, 0); the same with or without `new`.
QScriptValue vector3Constructor(QScriptContext* context, QScriptEngine* engine);

} // namespace JavaScriptSupport
} // namespace Ramifex

Q_DECLARE_METATYPE(Ramifex::JavaScriptSupport::Vector3)
