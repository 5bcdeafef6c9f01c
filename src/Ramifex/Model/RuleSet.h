#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

namespace Ramifex {
namespace Model {

class CustomRule;
class PrimitiveClass;
class Rule;

// The parsed script: the built-in primitive rules, the implicit top-level
// rule, the script's rules and the named materials of primitives. Owned and
// deleted by the caller of the pipeline.
class RuleSet {
public:
    RuleSet();
    ~RuleSet();
    RuleSet(const RuleSet&) = delete;
    RuleSet& operator=(const RuleSet&) = delete;

    CustomRule* getTopLevelRule() const { return topLevelRule; }
    // Takes ownership; merges same-named script rules into one ambiguous
    // rule. Throws VelmoraCore::Exceptions::Exception.
    void addRule(Rule* rule);
    // The class of that name, made as a copy of the default class on first use.
    PrimitiveClass* getPrimitiveClass(QString name);
    bool existsPrimitiveClass(QString name) const;
    PrimitiveClass* getDefaultClass() const { return defaultClass.get(); }
    // Binds every rule call and returns the names of the primitives called,
    // in order of first call. Throws VelmoraCore::Exceptions::Exception.
    QStringList resolveNames();
    void setRulesMaxDepth(int depth);
    QStringList getUnreferencedNames();

    const QList<Rule*>& getRules() const { return rules; }
    bool getRecurseDepth() const { return recurseDepth; }
    void setRecurseDepth(bool value) { recurseDepth = value; }

private:
    void appendRule(Rule* rule);
    PrimitiveClass* findPrimitiveClass(const QString& name) const;
    Rule* makeClassQualified(const QHash<QString, Rule*>& table, const QString& name, const QString& base,
                             const QString& className);
    Rule* makeTriangle(const QString& name, const QString& corners);

    QList<Rule*> rules;
    QHash<QString, Rule*> rulesByName; // every rule of `rules`
    QVector<std::shared_ptr<PrimitiveClass>> classes;
    std::shared_ptr<PrimitiveClass> defaultClass;
    CustomRule* topLevelRule;
    bool recurseDepth = false;
    // The class-qualified and triangle rules that name resolution makes; not
    // in `rules`, but released with the rule set all the same.
    std::vector<std::unique_ptr<Rule>> resolvedRules;
};

} // namespace Model
} // namespace Ramifex
