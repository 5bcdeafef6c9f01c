#pragma once

#include "VelmoraCore/Math/Vector3f.h"

namespace VelmoraCore {
namespace GLEngine {
class EngineWidget;
}
} // namespace VelmoraCore

// The benchmark's fixed scene: a 10 x 10 x 10 lattice of spheres and boxes
// on a ground slab, seen from above and to the side so that the lattice
// fills most of the frame, lit from the upper left.
class LatticeScene {
public:
    // Fills the viewer and aims its camera; the camera matrices are those
    // of the viewer's next paint.
    static void build(VelmoraCore::GLEngine::EngineWidget& viewer);
    // Above and to the left of the camera, in scene coordinates; needs the
    // matrices of a paint after `build`.
    static VelmoraCore::Math::Vector3f lightPosition(const VelmoraCore::GLEngine::EngineWidget& viewer);
};
