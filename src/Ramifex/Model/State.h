#pragma once

#include "Ramifex/Model/PreviousState.h"
#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QMap>

#include <memory>

namespace Ramifex {
namespace Model {

class Rule;

// What one branch of the expansion carries from a rule to the rules it
// calls: the local frame, the HSV colour and alpha, the remaining depth
// budget of rules with their own limit, the parent snapshot for meshes and
// the branch seed. Copied for every child; each copy owns its snapshot.
class State {
public:
    State() = default;
    State(const State& other);
    State(State&& other) noexcept = default;
    State& operator=(const State& other);
    State& operator=(State&& other) noexcept = default;
    ~State() = default;

    void setPreviousState(VelmoraCore::Math::Matrix4f matrix, VelmoraCore::Math::Vector3f hsv, float alpha);
    // Null at the top level, where no parent frame exists.
    const PreviousState* getPreviousState() const { return previous.get(); }

    VelmoraCore::Math::Matrix4f matrix;
    VelmoraCore::Math::Vector3f hsv{0, 1, 1};
    float alpha = 1;
    QMap<const Rule*, int> maxDepths;
    int seed = 0; // 0: the branch has no seed of its own

private:
    std::unique_ptr<PreviousState> previous;
};

} // namespace Model
} // namespace Ramifex
