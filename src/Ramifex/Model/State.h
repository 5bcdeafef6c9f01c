#pragma once

#include "Ramifex/Model/PreviousState.h"
#include "VelmoraCore/Math/AffineMatrix4f.h"
#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QMap>

namespace Ramifex {
namespace Model {

class Rule;

// What one branch of the expansion carries from a rule to the rules it
// calls: the local frame, the HSV colour and alpha, the remaining depth
// budget of rules with their own limit, the parent snapshot for meshes and
// the branch seed. Copied for every child.
class State {
public:
    void setPreviousState(VelmoraCore::Math::Matrix4f matrix, VelmoraCore::Math::Vector3f hsv, float alpha);
    // The snapshot of this state's own frame and colour, as its children
    // made under a transformation list get it; shareable among them.
    SharedPreviousState makeSnapshot() const;
    void setPreviousState(SharedPreviousState snapshot) { previous = std::move(snapshot); }
    // The budget of `rule` becomes `depth`. Written only when it changes, so
    // that the many states sharing one table go on sharing it.
    void setBudget(const Rule* rule, int depth)
    {
        const auto found = maxDepths.constFind(rule);
        if (found == maxDepths.constEnd() || *found != depth)
            maxDepths.insert(rule, depth);
    }
    // Takes the frame and colour of `s`, nothing else.
    void copyFrameFrom(const State& s)
    {
        matrix = s.matrix;
        hsv = s.hsv;
        alpha = s.alpha;
    }
    // Null at the top level, where no parent frame exists.
    const PreviousState* getPreviousState() const { return previous.data(); }

    // Stored without its constant last row: states are kept by the million.
    VelmoraCore::Math::AffineMatrix4f matrix;
    VelmoraCore::Math::Vector3f hsv{0, 1, 1};
    float alpha = 1;
    QMap<const Rule*, int> maxDepths;
    int seed = 0; // 0: the branch has no seed of its own

private:
    // A snapshot never changes once made (setPreviousState makes a new one),
    // so copies of a state may share it and still each have their own; the
    // siblings of one action then cost one snapshot instead of one each.
    SharedPreviousState previous;
};

} // namespace Model
} // namespace Ramifex

// Every member may be moved by copying its bytes, so the builder's vectors of
// pending calls grow without touching each state.
Q_DECLARE_TYPEINFO(Ramifex::Model::State, Q_MOVABLE_TYPE);
