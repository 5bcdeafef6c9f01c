#pragma once

#include "Ramifex/JavaScriptSupport/Vector3.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QObject>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

namespace VelmoraCore {
namespace GLEngine {
class EngineWidget;
}
} // namespace VelmoraCore

namespace Ramifex {
namespace JavaScriptSupport {

class ScriptAbort;

// The global "World" of a program: coloured spheres put straight into the
// viewer, and emptying it. No redraw is requested: the spheres show at the
// viewer's next repaint.
class World : public QObject {
    Q_OBJECT
public:
    World(VelmoraCore::GLEngine::EngineWidget* engine, VelmoraCore::Math::Vector3f rgb, float alpha,
          ScriptAbort* abort);

public slots:
    // A centre or radius that is not a finite number, or a negative radius,
    // is refused with a warning.
    void addSphere2(Ramifex::JavaScriptSupport::Vector3 center, float radius);
    // A colour or opacity that is not a finite number is refused with a
    // warning; the colour stays.
    void setColor2(Ramifex::JavaScriptSupport::Vector3 color, float opacity);
    void clear();

private:
    VelmoraCore::GLEngine::EngineWidget* engine;
    VelmoraCore::Math::Vector3f rgb;
    float alpha;
    ScriptAbort* abort;
};

// The native functions "addSphere" and "setColor" of the World's wrapper:
// they take exactly two arguments and act on the World that is their
// this-object; any other this-object is a TypeError.
QScriptValue worldAddSphere(QScriptContext* context, QScriptEngine* engine);
QScriptValue worldSetColor(QScriptContext* context, QScriptEngine* engine);

} // namespace JavaScriptSupport
} // namespace Ramifex
