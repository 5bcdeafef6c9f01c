#pragma once

#include "Ramifex/Model/Action.h"
#include "Ramifex/Model/Rule.h"
#include "Ramifex/Model/RuleRef.h"

#include <QList>

#include <memory>

namespace Ramifex {
namespace Model {

// A rule written in the script: its actions, its weight among same-named
// definitions, and an optional depth limit with a rule to retire into.
class CustomRule : public Rule {
public:
    explicit CustomRule(QString name);
    ~CustomRule() override;

    void apply(Builder* builder) override;
    // The calls of the actions in order, then the retirement call.
    QList<RuleRef*> getRuleRefs() const override;

    void appendAction(const Action& action) { actions.append(action); }
    const QList<Action>& getActions() const { return actions; }
    double getWeight() const { return weight; }
    void setWeight(double w) { weight = w; }
    // Creates the unbound call of the rule that replaces this one once its
    // depth budget is used up.
    void setRetirementRule(const QString& ruleName);
    RuleRef* getRetirementRule() const { return retirementRule.get(); }

private:
    void applyActions(Builder* builder);
    void applyActionsWithBudget(Builder* builder, int newDepth);
    void retire(Builder* builder);

    QList<Action> actions;
    double weight = 1.0;
    std::unique_ptr<RuleRef> retirementRule;
};

} // namespace Model
} // namespace Ramifex
