#pragma once

#include "Ramifex/Model/PreviousState.h"
#include "Ramifex/Model/RuleRef.h"
#include "Ramifex/Model/SetAction.h"
#include "Ramifex/Model/Transformation.h"
#include "Ramifex/Model/TransformationLoop.h"

#include <QList>
#include <QString>

#include <memory>

namespace Ramifex {
namespace Model {

class Builder;
class Rule;
class State;
struct RuleState;

// One item of a rule body: a rule call under zero or more transformation
// loops, or a "set" statement. Actions are values; their call and statement
// records are shared by the copies, because name resolution binds the very
// records that the rule hands out.
class Action {
public:
    explicit Action(QString ruleName);
    Action(Transformation t, QString ruleName);
    Action(QString key, QString value);

    void addTransformationLoop(TransformationLoop loop);
    void setRule(QString ruleName);

    // Appends the children of this call to the builder's next stack, or
    // executes the statement. A calling rule that is not null gets the
    // budget newDepth in every child. `snapshot` starts null and is made by
    // the first action applied to the state that needs it, so that all
    // children under transformation lists share it.
    void apply(Builder* builder, Rule* callingRule, int newDepth,
               SharedPreviousState& snapshot) const;

    const QList<TransformationLoop>& getLoops() const { return loops; }
    RuleRef* getRuleRef() const { return ruleRef.get(); }
    SetAction* getSetAction() const { return setAction.get(); }

private:
    void applyPlainCall(Builder* builder, Rule* callingRule, int newDepth) const;
    void applyLoops(Builder* builder, Rule* callingRule, int newDepth,
                    SharedPreviousState& snapshot) const;
    static int timesApplied(const TransformationLoop& loop);
    void appendOnlyChild(Builder* builder, State&& base) const;
    void appendChildrenOneByOne(Builder* builder, const State& base, int children) const;
    void appendChildrenIncrementally(Builder* builder, const State& base, int children) const;

    QList<TransformationLoop> loops;
    std::shared_ptr<RuleRef> ruleRef;
    std::shared_ptr<SetAction> setAction;
};

} // namespace Model
} // namespace Ramifex
