#pragma once

#include "Ramifex/Model/Rendering/Renderer.h"

namespace VelmoraCore {
namespace GLEngine {
class EngineWidget;
class Object3D;
} // namespace GLEngine
} // namespace VelmoraCore

namespace Ramifex {
namespace Model {
namespace Rendering {

// Fills the OpenGL viewer with a build: every primitive becomes one of the
// viewer's objects, and the background and camera settings of the script
// go straight into the viewer. It keeps only the current colour state.
class OpenGLRenderer : public Renderer {
public:
    explicit OpenGLRenderer(VelmoraCore::GLEngine::EngineWidget* engine);
    ~OpenGLRenderer() override;

    void begin() override;
    void end() override;

    void drawBox(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1, VelmoraCore::Math::Vector3f dir2,
                 VelmoraCore::Math::Vector3f dir3, PrimitiveClass* classID) override;
    void drawMesh(VelmoraCore::Math::Vector3f startBase, VelmoraCore::Math::Vector3f startDir1,
                  VelmoraCore::Math::Vector3f startDir2, VelmoraCore::Math::Vector3f endBase,
                  VelmoraCore::Math::Vector3f endDir1, VelmoraCore::Math::Vector3f endDir2,
                  PrimitiveClass* classID) override;
    void drawGrid(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1, VelmoraCore::Math::Vector3f dir2,
                  VelmoraCore::Math::Vector3f dir3, PrimitiveClass* classID) override;
    void drawLine(VelmoraCore::Math::Vector3f from, VelmoraCore::Math::Vector3f to, PrimitiveClass* classID) override;
    void drawDot(VelmoraCore::Math::Vector3f position, PrimitiveClass* classID) override;
    void drawSphere(VelmoraCore::Math::Vector3f center, float radius, PrimitiveClass* classID) override;
    void drawTriangle(VelmoraCore::Math::Vector3f p1, VelmoraCore::Math::Vector3f p2, VelmoraCore::Math::Vector3f p3,
                      PrimitiveClass* classID) override;

    void setColor(VelmoraCore::Math::Vector3f rgb) override;
    void setBackgroundColor(VelmoraCore::Math::Vector3f rgb) override;
    void setAlpha(double alpha) override;
    void setPreviousColor(VelmoraCore::Math::Vector3f rgb) override;
    void setPreviousAlpha(double alpha) override;

    void setTranslation(VelmoraCore::Math::Vector3f translation) override;
    void setScale(double scale) override;
    void setRotation(VelmoraCore::Math::Matrix4f rotation) override;
    void setPivot(VelmoraCore::Math::Vector3f pivot) override;
    void setPerspectiveAngle(double angle) override;

private:
    // Gives the object its material and the current colour, and hands it to
    // the viewer.
    void add(VelmoraCore::GLEngine::Object3D* object, PrimitiveClass* classID);

    VelmoraCore::GLEngine::EngineWidget* engine;
    VelmoraCore::Math::Vector3f color;
    double alpha = 1.0;
    VelmoraCore::Math::Vector3f previousColor;
    double previousAlpha = 1.0;
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
