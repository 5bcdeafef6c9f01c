#include "Ramifex/Model/State.h"

namespace Ramifex {
namespace Model {

State::State(const State& other)
    : matrix(other.matrix),
      hsv(other.hsv),
      alpha(other.alpha),
      maxDepths(other.maxDepths),
      seed(other.seed),
      previous(other.previous ? new PreviousState(*other.previous) : nullptr)
{
}

State& State::operator=(const State& other)
{
    if (this != &other) {
        matrix = other.matrix;
        hsv = other.hsv;
        alpha = other.alpha;
        maxDepths = other.maxDepths;
        seed = other.seed;
        previous.reset(other.previous ? new PreviousState(*other.previous) : nullptr);
    }
    return *this;
}

void State::setPreviousState(VelmoraCore::Math::Matrix4f matrix, VelmoraCore::Math::Vector3f hsv, float alpha)
{
    // Every child made under a transformation list gets a new snapshot;
    // reusing the one it copied saves an allocation per child.
    if (previous)
        *previous = PreviousState{matrix, hsv, alpha};
    else
        previous.reset(new PreviousState{matrix, hsv, alpha});
}

} // namespace Model
} // namespace Ramifex
