#pragma once

#include "Ramifex/Model/Rule.h"

#include <QList>

namespace Ramifex {
namespace Model {

class CustomRule;

// A name defined more than once: each application chooses one definition at
// random, by weight, from the geometry stream. Owns its definitions.
class AmbiguousRule : public Rule {
public:
    explicit AmbiguousRule(QString name);
    ~AmbiguousRule() override;

    void apply(Builder* builder) override;
    QList<RuleRef*> getRuleRefs() const override;
    // Gives the limit to every definition; the name itself keeps none.
    void setMaxDepth(int depth) override;

    void appendRule(CustomRule* rule) { rules.append(rule); }
    const QList<CustomRule*>& getRules() const { return rules; }

private:
    QList<CustomRule*> rules;
};

} // namespace Model
} // namespace Ramifex
