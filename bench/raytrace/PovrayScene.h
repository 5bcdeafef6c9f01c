#pragma once

#include "VelmoraCore/Math/Vector3f.h"

#include <QString>

namespace VelmoraCore {
namespace GLEngine {
class EngineWidget;
}
} // namespace VelmoraCore

// Writes what the viewer would ray trace - its spheres and boxes with their
// colours and materials, the background, the camera of its last paint and
// one point light - as a POV-Ray 3.7 scene, so that both renderers draw the
// same picture. POV-Ray's space is left-handed: every z is mirrored.
class PovrayScene {
public:
    static QString text(const VelmoraCore::GLEngine::EngineWidget& viewer, VelmoraCore::Math::Vector3f light);
    static bool write(const QString& fileName, const VelmoraCore::GLEngine::EngineWidget& viewer,
                      VelmoraCore::Math::Vector3f light);
};
