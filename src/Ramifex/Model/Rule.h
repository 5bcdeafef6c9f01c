#pragma once

#include <QList>
#include <QString>

namespace Ramifex {
namespace Model {

class Builder;
class RuleRef;

// Anything a rule call can be bound to: a script rule, a name defined
// several times, or a built-in primitive. Applied by the builder to its
// current state.
class Rule {
public:
    explicit Rule(QString name) : name(std::move(name)) {}
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;
    virtual ~Rule() = default;

    virtual void apply(Builder* builder) = 0;
    // The calls that name resolution binds; empty for primitives.
    virtual QList<RuleRef*> getRuleRefs() const { return QList<RuleRef*>(); }
    virtual void setMaxDepth(int depth) { maxDepth = depth; }
    // The rule's own recursion limit; -1 for none.
    virtual int getMaxDepth() const { return maxDepth; }

    QString getName() const { return name; }

protected:
    QString name;
    int maxDepth = -1;
};

} // namespace Model
} // namespace Ramifex
