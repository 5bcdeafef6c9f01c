#pragma once

#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>

namespace Ramifex {
namespace Model {

// The parent's frame and colour at the moment a child state was made: where
// and in which colour a mesh starts. Shared by the states that have it
// through a counted pointer of one word, which keeps every pending call small.
struct PreviousState : QSharedData {
    PreviousState(VelmoraCore::Math::Matrix4f matrix, VelmoraCore::Math::Vector3f hsv, float alpha)
        : matrix(matrix), hsv(hsv), alpha(alpha)
    {
    }

    VelmoraCore::Math::Matrix4f matrix;
    VelmoraCore::Math::Vector3f hsv;
    float alpha = 1;
};

using SharedPreviousState = QExplicitlySharedDataPointer<const PreviousState>;

} // namespace Model
} // namespace Ramifex
