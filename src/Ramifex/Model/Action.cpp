#include "Ramifex/Model/Action.h"

#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/RuleState.h"

#include <QVarLengthArray>

namespace Ramifex {
namespace Model {

Action::Action(QString ruleName) : ruleRef(std::make_shared<RuleRef>(std::move(ruleName))) {}

Action::Action(Transformation t, QString ruleName) : Action(std::move(ruleName))
{
    loops.append(TransformationLoop{1, t});
}

Action::Action(QString key, QString value)
    : setAction(std::make_shared<SetAction>(SetAction{std::move(key), std::move(value)}))
{
}

void Action::addTransformationLoop(TransformationLoop loop)
{
    loops.append(loop);
}

void Action::setRule(QString ruleName)
{
    ruleRef = std::make_shared<RuleRef>(std::move(ruleName));
}

void Action::apply(Builder* builder, Rule* callingRule, int newDepth) const
{
    if (setAction)
        builder->setCommand(setAction->key, setAction->value);
    else if (loops.isEmpty())
        applyPlainCall(builder, callingRule, newDepth);
    else
        applyLoops(builder, callingRule, newDepth);
}

void Action::applyPlainCall(Builder* builder, Rule* callingRule, int newDepth) const
{
    RuleState child{ruleRef->getRule(), builder->getState()};
    if (callingRule)
        child.state.maxDepths[callingRule] = newDepth;
    builder->getNextStack().append(std::move(child));
}

void Action::applyLoops(Builder* builder, Rule* callingRule, int newDepth) const
{
    const State& current = builder->getState();
    ColorPool* pool = builder->getColorPool();
    QVarLengthArray<int, 4> counters(loops.size());
    std::fill(counters.begin(), counters.end(), 1);
    // The first loop varies fastest, so the state after its n applications
    // is the one after n - 1 applied once more: the same arithmetic, done once
    // instead of again for every child. Only a pool colour, drawn anew at each
    // application, needs every application repeated.
    const Transformation& first = loops[0].transformation;
    const bool firstIsIncremental = !first.drawsPoolColor();
    State afterFirst;
    bool afterFirstIsPrevious = false;
    for (;;) {
        if (firstIsIncremental && afterFirstIsPrevious) {
            first.applyTo(afterFirst, pool);
        } else {
            afterFirst = current;
            afterFirst.setPreviousState(current.matrix, current.hsv, current.alpha);
            for (int n = 0; n < counters[0]; n++)
                first.applyTo(afterFirst, pool);
        }
        RuleState child{ruleRef->getRule(), afterFirst};
        for (int i = 1; i < loops.size(); i++) {
            for (int n = 0; n < counters[i]; n++)
                loops[i].transformation.applyTo(child.state, pool);
        }
        if (callingRule)
            child.state.maxDepths[callingRule] = newDepth;
        builder->getNextStack().append(std::move(child));

        // Count like an odometer, the first loop fastest. A loop of fewer
        // than one repetition still runs once.
        int i = 0;
        while (i < loops.size() && ++counters[i] > loops[i].repetitions) {
            counters[i] = 1;
            i++;
        }
        if (i == loops.size())
            return;
        afterFirstIsPrevious = i == 0;
    }
}

} // namespace Model
} // namespace Ramifex
