/*
 * Stands in for several definitions of one name: applying it forwards to one drawn by weight,
 * while references and depth limits concern them all.
 */
#include "Ramifex/Model/AmbiguousRule.h"

#include "Ramifex/Model/CustomRule.h"
#include "Ramifex/Model/RandomSources.h"
#include "VelmoraCore/Logging/Logging.h"

namespace Ramifex {
namespace Model {

AmbiguousRule::AmbiguousRule(QString name) : Rule(std::move(name)) {}

AmbiguousRule::~AmbiguousRule()
{
    qDeleteAll(rules);
}

void AmbiguousRule::apply(Builder* builder)
{
    double sum = 0;
    for (const CustomRule* rule : rules)
        sum += rule->getWeight();
    // Weights 1 and 3 with a draw of 0.5 give the target 2: the running total 1 falls short, 4
    // reaches it, and the second definition is applied.
    const double target = RandomSources::geometry->getDouble() * sum;
    double runningTotal = 0;
    for (CustomRule* rule : rules) {
        runningTotal += rule->getWeight();
        if (runningTotal >= target) {
            rule->apply(builder);
            return;
        }
    }
    // Only negative or non-numeric weights get here.
    rules.last()->apply(builder);
    VelmoraCore::Logging::WARNING("Assertion failed: in AmbiguousRule::apply");
}

QList<RuleRef*> AmbiguousRule::getRuleRefs() const
{
    // Any definition may be drawn later, so the references of all are collected, repeats included.
    QList<RuleRef*> refs;
    for (const CustomRule* rule : rules)
        refs += rule->getRuleRefs();
    return refs;
}

void AmbiguousRule::setMaxDepth(int depth)
{
    for (CustomRule* rule : rules)
        rule->setMaxDepth(depth);
}

} // namespace Model
} // namespace Ramifex
