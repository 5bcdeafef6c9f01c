#pragma once

#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

namespace Ramifex {
namespace Model {

// The parent's frame and colour at the moment a child state was made: where
// and in which colour a mesh starts.
struct PreviousState {
    VelmoraCore::Math::Matrix4f matrix;
    VelmoraCore::Math::Vector3f hsv;
    float alpha = 1;
};

} // namespace Model
} // namespace Ramifex
