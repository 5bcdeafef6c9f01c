#pragma once

#include "VelmoraCore/Math/Vector3f.h"

#include <cmath>

namespace VelmoraCore {
namespace GLEngine {

// Degenerate geometry and singular cameras show up as components that are
// not numbers or are infinite; the engine tests for them before using one.
inline bool isFinite(Math::Vector3f v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace GLEngine
} // namespace VelmoraCore
