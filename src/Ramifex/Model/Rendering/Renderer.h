#pragma once

#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QString>

namespace Ramifex {
namespace Model {

class PrimitiveClass;

namespace Rendering {

// The builder's only way out: every primitive, colour and camera or
// background setting of a build reaches one object of this interface.
// Positions and edges arrive in world coordinates, colours as RGB in 0..1;
// the class pointer of a draw call is never null for a built primitive and
// is not owned by the renderer.
class Renderer {
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer();

    virtual void begin() {}
    virtual void end() {}

    virtual QString renderClass() { return QString(); }

    virtual void drawBox(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1,
                         VelmoraCore::Math::Vector3f dir2, VelmoraCore::Math::Vector3f dir3,
                         PrimitiveClass* classID) = 0;
    virtual void drawMesh(VelmoraCore::Math::Vector3f startBase, VelmoraCore::Math::Vector3f startDir1,
                          VelmoraCore::Math::Vector3f startDir2, VelmoraCore::Math::Vector3f endBase,
                          VelmoraCore::Math::Vector3f endDir1, VelmoraCore::Math::Vector3f endDir2,
                          PrimitiveClass* classID) = 0;
    virtual void drawGrid(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1,
                          VelmoraCore::Math::Vector3f dir2, VelmoraCore::Math::Vector3f dir3,
                          PrimitiveClass* classID) = 0;
    virtual void drawLine(VelmoraCore::Math::Vector3f from, VelmoraCore::Math::Vector3f to,
                          PrimitiveClass* classID) = 0;
    virtual void drawDot(VelmoraCore::Math::Vector3f position, PrimitiveClass* classID) = 0;
    virtual void drawSphere(VelmoraCore::Math::Vector3f center, float radius, PrimitiveClass* classID) = 0;
    virtual void drawTriangle(VelmoraCore::Math::Vector3f p1, VelmoraCore::Math::Vector3f p2,
                              VelmoraCore::Math::Vector3f p3, PrimitiveClass* classID) = 0;

    virtual void callGeneric(PrimitiveClass* classID);

    virtual void setColor(VelmoraCore::Math::Vector3f rgb) = 0;
    virtual void setBackgroundColor(VelmoraCore::Math::Vector3f rgb) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void setPreviousColor(VelmoraCore::Math::Vector3f rgb) = 0;
    virtual void setPreviousAlpha(double alpha) = 0;

    virtual void setTranslation(VelmoraCore::Math::Vector3f translation);
    virtual void setScale(double scale);
    virtual void setRotation(VelmoraCore::Math::Matrix4f rotation);
    virtual void setPivot(VelmoraCore::Math::Vector3f pivot);
    virtual void setPerspectiveAngle(double angle);

    virtual void callCommand(const QString& renderClass, const QString& command);
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
