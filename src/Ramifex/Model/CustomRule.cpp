#include "Ramifex/Model/CustomRule.h"

#include "Ramifex/Model/Builder.h"

#include <algorithm>

namespace Ramifex {
namespace Model {

CustomRule::CustomRule(QString name) : Rule(std::move(name)) {}

CustomRule::~CustomRule() = default;

void CustomRule::setRetirementRule(const QString& ruleName)
{
    retirementRule.reset(new RuleRef(ruleName));
}

QList<RuleRef*> CustomRule::getRuleRefs() const
{
    QList<RuleRef*> refs;
    for (const Action& action : actions) {
        if (action.getRuleRef())
            refs.append(action.getRuleRef());
    }
    if (retirementRule)
        refs.append(retirementRule.get());
    return refs;
}

void CustomRule::apply(Builder* builder)
{
    const int limit = getMaxDepth();
    if (limit == -1) {
        applyActions(builder);
        return;
    }
    const auto entry = builder->getState().maxDepths.constFind(this);
    int newDepth = limit - 1;
    if (entry != builder->getState().maxDepths.constEnd()) {
        if (*entry <= 0) {
            retire(builder);
            return;
        }
        newDepth = *entry - 1;
    }
    applyActionsWithBudget(builder, newDepth);
}

void CustomRule::applyActions(Builder* builder)
{
    // The state does not change from one action to the next (a "set"
    // statement never touches the frame or the colour), so all children
    // made under transformation lists share one snapshot of it.
    SharedPreviousState snapshot;
    for (const Action& action : actions)
        action.apply(builder, nullptr, 0, snapshot);
}

void CustomRule::applyActionsWithBudget(Builder* builder, int newDepth)
{
    // Every child of this application carries the same budget for this
    // rule. Writing it once into the state the actions copy gives all of
    // them one shared table, instead of one table per action that each
    // action would otherwise copy and change.
    // The tables are moved, not copied, where they can be: every copy of a
    // shared table counts its users up and down.
    State& state = builder->getState();
    QMap<const Rule*, int> depths = std::move(state.maxDepths);
    state.maxDepths = builder->tableWithBudget(depths, this, newDepth);
    applyActions(builder);
    state.maxDepths = std::move(depths);
}

void CustomRule::retire(Builder* builder)
{
    if (!retirementRule)
        return;
    // A limit of 0 or less already expands once; giving the budget back as
    // at least 1 keeps a rule that retires into itself, or a ring of such
    // rules, from retiring again and again within one application.
    builder->getState().maxDepths[this] = std::max(getMaxDepth(), 1);
    retirementRule->getRule()->apply(builder);
}

} // namespace Model
} // namespace Ramifex
