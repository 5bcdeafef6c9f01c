/*
 * Wraps a frame, colour and alpha in a new shared snapshot; in setPreviousState the parameters
 * hide the members of the same names.
 */
#include "Ramifex/Model/State.h"

namespace Ramifex {
namespace Model {

void State::setPreviousState(VelmoraCore::Math::Matrix4f matrix, VelmoraCore::Math::Vector3f hsv, float alpha)
{
    previous = SharedPreviousState(new PreviousState(matrix, hsv, alpha));
}

SharedPreviousState State::makeSnapshot() const
{
    return SharedPreviousState(new PreviousState(matrix, hsv, alpha));
}

} // namespace Model
} // namespace Ramifex
