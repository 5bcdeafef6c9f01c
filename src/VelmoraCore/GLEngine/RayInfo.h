#pragma once

#include "VelmoraCore/Math/Vector3f.h"

namespace VelmoraCore {
namespace GLEngine {

// A ray and the outputs of a hit test: the ray tracer and the depth probe
// fill the inputs, a test that reports a hit writes the outputs.
struct RayInfo {
    Math::Vector3f startPoint;
    // Not normalised: hit distances are in units of this vector.
    Math::Vector3f lineDirection;
    float intersection = 0;
    Math::Vector3f normal;
    float color[4] = {0, 0, 0, 0};
};

} // namespace GLEngine
} // namespace VelmoraCore
