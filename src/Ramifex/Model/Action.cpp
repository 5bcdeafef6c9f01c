#include "Ramifex/Model/Action.h"

#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/RuleState.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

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
    if (builder->admitPendingCalls(1) == 0)
        return;
    RuleState child{ruleRef->getRule(), builder->getState()};
    if (callingRule)
        child.state.maxDepths[callingRule] = newDepth;
    builder->getNextStack().append(std::move(child));
}

void Action::applyLoops(Builder* builder, Rule* callingRule, int newDepth,
                        SharedPreviousState& snapshot) const
{
    // The budget and the snapshot are the same for every child; the
    // transformations change neither.
    State base = builder->getState();
    if (!snapshot && builder->needsSnapshots())
        snapshot = base.makeSnapshot();
    base.setPreviousState(snapshot);
    if (callingRule)
        base.maxDepths[callingRule] = newDepth;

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
    if (admitted == 0)
        return;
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
        for (int i = 0; i < loops.size(); i++) {
            for (int n = 0; n < counters[i]; n++)
                loops[i].transformation.applyTo(child.state, pool);
        }
        builder->getNextStack().append(std::move(child));
        if (--children == 0)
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

void Action::appendChildrenIncrementally(Builder* builder, const State& base, int children) const
{
    QVector<RuleState>& next = builder->getNextStack();
    const int first = next.size();
    builder->reserveNextStack(first + children);
    next.resize(first + children);
    Rule* rule = ruleRef->getRule();
    fillChildren(next.data() + first, 0, base, 1, children);
    for (int i = first; i < next.size(); i++)
        next[i].rule = rule;
}

// The children of loops `loop` and later, made from the state after the
// earlier loops; `children` points at the child whose later counters are
// all 1, and `stride` is how far apart children one count apart in `loop`
// lie in the odometer order; only the first `limit` children from
// `children` on are made.
void Action::fillChildren(RuleState* children, int loop, const State& before, qint64 stride, qint64 limit) const
{
    State after = before;
    // A loop applied once makes no siblings: it needs no level of its own,
    // which also keeps the depth of this recursion to the few loops that
    // repeat, however many loops the action has.
    while (loop + 1 < loops.size() && timesApplied(loops[loop]) == 1)
        loops[loop++].transformation.applyTo(after, nullptr);
    const Transformation& transformation = loops[loop].transformation;
    const int times = timesApplied(loops[loop]);
    for (int count = 0; count < times && count * stride < limit; count++) {
        transformation.applyTo(after, nullptr);
        RuleState* child = children + count * stride;
        if (loop + 1 == loops.size())
            child->state = after;
        else
            fillChildren(child, loop + 1, after, std::min(stride * times, limit), limit - count * stride);
    }
}

} // namespace Model
} // namespace Ramifex
