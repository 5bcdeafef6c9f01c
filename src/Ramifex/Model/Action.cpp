#include "Ramifex/Model/Action.h"

#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/RuleState.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace Ramifex {
namespace Model {

namespace {

// Making children without pause, an action hands the progress dialog its
// chance after about this many transformations, well within the interval
// at which the dialog wants its events.
const qint64 workBetweenPolls = 4096;

} // namespace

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

void Action::apply(Builder* builder, Rule* callingRule, int newDepth,
                   SharedPreviousState& snapshot) const
{
    if (setAction)
        builder->setCommand(setAction->key, setAction->value);
    else if (loops.isEmpty())
        applyPlainCall(builder, callingRule, newDepth);
    else
        applyLoops(builder, callingRule, newDepth, snapshot);
}

void Action::applyPlainCall(Builder* builder, Rule* callingRule, int newDepth) const
{
    if (builder->admitPendingCalls(1) == 0 || builder->skipsInertCalls(ruleRef->getRule(), callingRule, newDepth, 1))
        return;
    RuleState child{ruleRef->getRule(), builder->getState()};
    if (callingRule)
        child.state.setBudget(callingRule, newDepth);
    builder->getNextStack().append(std::move(child));
}

void Action::applyLoops(Builder* builder, Rule* callingRule, int newDepth,
                        SharedPreviousState& snapshot) const
{
    // Counted no further than just beyond what any limit of pending calls
    // admits, so that the product of many loops cannot overflow.
    const qint64 beyondAnyLimit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 children = 1;
    bool drawsPoolColor = false;
    for (const TransformationLoop& loop : loops) {
        children = std::min(children * timesApplied(loop), beyondAnyLimit);
        drawsPoolColor = drawsPoolColor || loop.transformation.drawsPoolColor();
    }
    const int admitted = builder->admitPendingCalls(children);
    // Pool colours are drawn while the children are made, whatever becomes
    // of them.
    if (admitted == 0 ||
        (!drawsPoolColor && builder->skipsInertCalls(ruleRef->getRule(), callingRule, newDepth, admitted)))
        return;

    // The budget and the snapshot are the same for every child; the
    // transformations change neither.
    State base = builder->getState();
    if (!snapshot && builder->needsSnapshots())
        snapshot = base.makeSnapshot();
    base.setPreviousState(snapshot);
    if (callingRule)
        base.setBudget(callingRule, newDepth);
    // Child k of a loop equals child k - 1 with the transformation applied
    // once more, bit for bit, unless a pool colour is drawn anew at every
    // application: then the draws must come in their own order.
    if (children == 1)
        appendOnlyChild(builder, std::move(base));
    else if (drawsPoolColor)
        appendChildrenOneByOne(builder, base, admitted);
    else
        appendChildrenIncrementally(builder, base, admitted);
}

int Action::timesApplied(const TransformationLoop& loop)
{
    // A loop of fewer than one repetition still applies its transformation
    // once.
    return std::max(loop.repetitions, 1);
}

// A transformation list before a call, the commonest action of all.
void Action::appendOnlyChild(Builder* builder, State&& base) const
{
    RuleState child{ruleRef->getRule(), std::move(base)};
    ColorPool* pool = builder->getColorPool();
    for (const TransformationLoop& loop : loops)
        loop.transformation.applyTo(child.state, pool);
    builder->getNextStack().append(std::move(child));
}

void Action::appendChildrenOneByOne(Builder* builder, const State& base, int children) const
{
    ColorPool* pool = builder->getColorPool();
    QVarLengthArray<int, 4> counters(loops.size());
    std::fill(counters.begin(), counters.end(), 1);
    for (;;) {
        RuleState child{ruleRef->getRule(), base};
        int applied = 0;
        for (int i = 0; i < loops.size(); i++) {
            for (int n = 0; n < counters[i]; n++)
                loops[i].transformation.applyTo(child.state, pool);
            applied += counters[i];
        }
        builder->getNextStack().append(std::move(child));
        if (--children == 0 || builder->cancelRequested(applied))
            return;

        // Count like an odometer, the first loop fastest.
        int i = 0;
        while (i < loops.size() && ++counters[i] > timesApplied(loops[i])) {
            counters[i] = 1;
            i++;
        }
        if (i == loops.size())
            return;
    }
}

// Loop by loop: after loop L the first entries hold the states after loops
// 0 to L, one per combination of their counters in odometer order (the
// first loop fastest), as many as are admitted. The next count of loop L is
// the block of the count before with the transformation applied once more,
// so every child gets exactly the sequence of products its counters name,
// however many loops the action has.
void Action::appendChildrenIncrementally(Builder* builder, const State& base, int children) const
{
    QVector<RuleState>& next = builder->getNextStack();
    const int first = next.size();
    next.insert(next.end(), children, RuleState{ruleRef->getRule(), base});
    RuleState* made = next.data() + first;
    qint64 workSincePoll = 0;
    // On Cancel the build ends, and these children with it.
    const auto cancelled = [&](qint64 work) {
        workSincePoll += work;
        if (workSincePoll < workBetweenPolls)
            return false;
        const int done = int(workSincePoll);
        workSincePoll = 0;
        if (!builder->cancelRequested(done))
            return false;
        next.resize(first);
        return true;
    };
    qint64 filled = 1;
    for (const TransformationLoop& loop : loops) {
        const Transformation& transformation = loop.transformation;
        const qint64 block = filled;
        for (qint64 i = 0; i < block; i++)
            transformation.applyTo(made[i].state, nullptr);
        if (cancelled(block))
            return;
        for (int count = 2; count <= timesApplied(loop) && filled < children; count++) {
            const qint64 blockStart = filled;
            for (; filled < children && filled - blockStart < block; filled++) {
                made[filled].state.copyFrameFrom(made[filled - block].state);
                transformation.applyTo(made[filled].state, nullptr);
            }
            if (cancelled(filled - blockStart))
                return;
        }
    }
}

} // namespace Model
} // namespace Ramifex
