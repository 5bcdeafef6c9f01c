#include "Ramifex/Model/Rendering/Renderer.h"

namespace Ramifex {
namespace Model {
namespace Rendering {

// Renderers that have no camera, template or generic primitive simply
// ignore those calls.

Renderer::~Renderer() = default;

void Renderer::callGeneric(PrimitiveClass*) {}

void Renderer::setTranslation(VelmoraCore::Math::Vector3f) {}

void Renderer::setScale(double) {}

void Renderer::setRotation(VelmoraCore::Math::Matrix4f) {}

void Renderer::setPivot(VelmoraCore::Math::Vector3f) {}

void Renderer::setPerspectiveAngle(double) {}

void Renderer::callCommand(const QString&, const QString&) {}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
