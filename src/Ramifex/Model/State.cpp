#include "Ramifex/Model/State.h"

namespace Ramifex {
namespace Model {

void State::setPreviousState(VelmoraCore::Math::Matrix4f matrix, VelmoraCore::Math::Vector3f hsv, float alpha)
{
    previous = QSharedPointer<const PreviousState>::create(PreviousState{matrix, hsv, alpha});
}

QSharedPointer<const PreviousState> State::makeSnapshot() const
{
    return QSharedPointer<const PreviousState>::create(PreviousState{matrix, hsv, alpha});
}

} // namespace Model
} // namespace Ramifex
