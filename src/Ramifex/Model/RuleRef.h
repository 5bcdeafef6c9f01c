#pragma once

#include <QString>

namespace Ramifex {
namespace Model {

class Rule;

// A rule call by name, as written; name resolution binds it to its rule.
class RuleRef {
public:
    explicit RuleRef(QString name) : name(std::move(name)) {}

    QString getName() const { return name; }
    Rule* getRule() const { return rule; }
    void setRule(Rule* bound) { rule = bound; }

private:
    Rule* rule = nullptr; // null until names are resolved; not owned
    QString name;
};

} // namespace Model
} // namespace Ramifex
