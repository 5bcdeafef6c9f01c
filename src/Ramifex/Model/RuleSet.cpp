/*
 * Holds the rules of a script, merges repeated definitions and binds rule calls to the rules they
 * name. The constructor puts the built-in primitives and the top-level rule in place, addRule
 * takes in script rules, and resolveNames then looks up the calls, making new rules for
 * class-qualified and triangle names. The list of rules and the name table are kept in step by
 * appendRule. Rules made during resolution stay out of that list, so setRulesMaxDepth does not
 * reach them and has to run before resolveNames if class-qualified primitives are to have its
 * limit.
 */
#include "Ramifex/Model/RuleSet.h"

#include "Ramifex/Model/AmbiguousRule.h"
#include "Ramifex/Model/CustomRule.h"
#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/PrimitiveRule.h"
#include "Ramifex/Model/RuleRef.h"
#include "Ramifex/Model/TriangleRule.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QHash>
#include <QRegExp>
#include <QSet>

#include <typeinfo>

using VelmoraCore::Exceptions::Exception;
using VelmoraCore::Math::Vector3f;

namespace Ramifex {
namespace Model {

namespace {

const char* const notMergeable = "Trying to add non-custom rule to ambiguous rule: '%1'. ";

// One corner of a triangle call, "x,y,z". The tokenizer keeps the spaces of
// "triangle[0,0,0; 1,0,0; 0,1,0]"; toFloat ignores spaces around a number.
Vector3f parseCorner(const QString& part, const QString& callName)
{
    // Splitting keeps empty pieces, so "1,0," passes the count with three texts and fails below at
    // the third coordinate.
    const QStringList texts = part.split(',');
    if (texts.size() != 3)
        throw Exception(
            QString("Unable to parse Triangle definition - coordinates must be like '0.1,0.2,0.3' - found : %1")
                .arg(part));
    static const char* const failures[] = {
        "Unable to parse Triangle definition - error in first coordinate - found in : %1",
        "Unable to parse Triangle definition - error in second coordinate - found in : %1",
        "Unable to parse Triangle definition - error in third coordinate - found in : %1"};
    Vector3f corner;
    for (int i = 0; i < 3; i++) {
        bool ok = false;
        corner[i] = texts[i].toFloat(&ok);
        if (!ok)
            throw Exception(QString(failures[i]).arg(callName));
    }
    return corner;
}

} // namespace

RuleSet::RuleSet() : defaultClass(std::make_shared<PrimitiveClass>()), topLevelRule(new CustomRule("TopLevelRule"))
{
    // The built-ins go in through appendRule, without addRule's checks; a script rule that reuses
    // one of their names is refused later.
    for (PrimitiveRule::PrimitiveType type :
         {PrimitiveRule::Box, PrimitiveRule::Sphere, PrimitiveRule::Cylinder, PrimitiveRule::Mesh, PrimitiveRule::Line,
          PrimitiveRule::Dot, PrimitiveRule::Grid, PrimitiveRule::Template})
        appendRule(new PrimitiveRule(type, defaultClass.get()));
    // Part of the list, so its calls are resolved and it is deleted like the other rules.
    appendRule(topLevelRule);
}

RuleSet::~RuleSet()
{
    // The rules in resolvedRules are not in this list and go with their unique_ptr, so none is
    // deleted twice.
    qDeleteAll(rules);
}

void RuleSet::addRule(Rule* rule)
{
    // The rule set owns the rule from here on, also when it refuses it.
    std::unique_ptr<Rule> added(rule);
    const QString name = rule->getName();
    CustomRule* custom = dynamic_cast<CustomRule*>(rule);
    // No two rules in the list share a name, so the table finds the one a
    // search of the list would find first, without a search per rule added.
    Rule* found = rulesByName.value(name);
    if (AmbiguousRule* ambiguous = dynamic_cast<AmbiguousRule*>(found)) {
        if (!custom)
            throw Exception(QString(notMergeable).arg(name));
        ambiguous->appendRule(custom);
        // The definition has been handed to the ambiguous rule; without the release it would be
        // deleted on return.
        added.release();
        return;
    }
    if (CustomRule* first = dynamic_cast<CustomRule*>(found)) {
        if (!custom)
            throw Exception(QString(notMergeable).arg(name));
        // The merged rule replaces the first definition in the name table but goes to the end of
        // the list: adding A, B, A leaves B and then the merged A.
        auto merged = new AmbiguousRule(name);
        merged->appendRule(first);
        merged->appendRule(custom);
        added.release();
        // Definitions of one name mostly follow each other: look from the end.
        rules.removeAt(rules.lastIndexOf(first));
        appendRule(merged);
        return;
    }
    if (dynamic_cast<PrimitiveRule*>(found))
        throw Exception(
            QString("A primitive rule already exists with the name: '%1'. New definitions can not merged.").arg(name));
    if (found)
        VelmoraCore::Logging::WARNING("Unknown typeid");
    appendRule(added.release());
}

void RuleSet::appendRule(Rule* rule)
{
    // Additions to the list go through here, since addRule finds duplicates by the table alone.
    // Inserting under a known name replaces the entry, which is how a merged rule supersedes its
    // first definition.
    rules.append(rule);
    rulesByName.insert(rule->getName(), rule);
}

PrimitiveClass* RuleSet::findPrimitiveClass(const QString& name) const
{
    // The default class is not in this list, so it is not found by name.
    for (const std::shared_ptr<PrimitiveClass>& primitiveClass : classes) {
        if (primitiveClass->name == name)
            return primitiveClass.get();
    }
    return nullptr;
}

PrimitiveClass* RuleSet::getPrimitiveClass(QString name)
{
    if (PrimitiveClass* found = findPrimitiveClass(name))
        return found;
    // Copied at this moment, so later changes to the default class do not reach the new one. The
    // shared pointer keeps the returned address valid while the list grows.
    auto created = std::make_shared<PrimitiveClass>(*defaultClass);
    created->name = name;
    classes.append(created);
    return created.get();
}

bool RuleSet::existsPrimitiveClass(QString name) const
{
    return findPrimitiveClass(name) != nullptr;
}

QStringList RuleSet::resolveNames()
{
    QHash<QString, Rule*> table;
    for (Rule* rule : rules)
        table.insert(rule->getName(), rule);
    static const QRegExp triangleCall("triangle\\[(.*)\\]");
    QStringList primitiveNames;
    QSet<QString> listed;
    for (Rule* rule : rules) {
        for (RuleRef* ref : rule->getRuleRefs()) {
            const QString name = ref->getName();
            Rule* bound = table.value(name);
            if (!bound) {
                const QStringList parts = name.split("::");
                // Matching stores the captured text in the QRegExp, so a copy is used and the
                // static pattern stays unchanged.
                QRegExp triangle(triangleCall);
                // The name box::metal splits into two parts. A name without "::" gives one part
                // and can only be a triangle call by now; a::b::c gives three, is no triangle call
                // either and is refused.
                if (parts.size() == 2)
                    bound = makeClassQualified(table, name, parts[0], parts[1]);
                else if (triangle.exactMatch(name))
                    bound = makeTriangle(name, triangle.cap(1));
                else
                    throw Exception(QString("Unable to resolve rule: %1").arg(name));
                // Later calls with the same text reuse the rule just made.
                table.insert(name, bound);
            }
            ref->setRule(bound);
            // Names count as written, so box and box::metal are listed separately.
            if (dynamic_cast<PrimitiveRule*>(bound) && !listed.contains(name)) {
                listed.insert(name);
                primitiveNames.append(name);
            }
        }
    }
    return primitiveNames;
}

Rule* RuleSet::makeClassQualified(const QHash<QString, Rule*>& table, const QString& name, const QString& base,
                                  const QString& className)
{
    const Rule* baseRule = table.value(base);
    if (!baseRule)
        throw Exception(QString("Unable to resolve base rule name: %1 for rule %2").arg(base, name));
    // Only the built-in primitives take a class; a triangle rule is a
    // primitive too, but not one of those.
    if (typeid(*baseRule) != typeid(PrimitiveRule))
        throw Exception(
            QString("Only primitive rules (box, sphere, ...) may have a class specifier: %1 is invalid").arg(name));
    const auto primitive = static_cast<const PrimitiveRule*>(baseRule);
    auto qualified = new PrimitiveRule(primitive->getType(), getPrimitiveClass(className));
    qualified->setMaxDepth(primitive->getMaxDepth());
    resolvedRules.emplace_back(qualified);
    return qualified;
}

Rule* RuleSet::makeTriangle(const QString& name, const QString& corners)
{
    VelmoraCore::Logging::INFO("Found:" + corners);
    const QStringList parts = corners.split(';');
    if (parts.size() != 3)
        throw Exception(
            QString("Unable to parse Triangle definition - must be triangle(p1;p2;p3) - found : %1").arg(name));
    // Each corner is read in full before the next, so the first faulty
    // corner is the one reported.
    const Vector3f p1 = parseCorner(parts[0], name);
    const Vector3f p2 = parseCorner(parts[1], name);
    const Vector3f p3 = parseCorner(parts[2], name);
    auto triangle = new TriangleRule(p1, p2, p3, defaultClass.get());
    resolvedRules.emplace_back(triangle);
    return triangle;
}

void RuleSet::setRulesMaxDepth(int depth)
{
    for (Rule* rule : rules) {
        // A definition of a name defined several times keeps its own limit
        // like any other rule: only those without one receive this one.
        if (AmbiguousRule* ambiguous = dynamic_cast<AmbiguousRule*>(rule)) {
            for (CustomRule* definition : ambiguous->getRules()) {
                // Zero counts as no limit, just as -1 does. With a depth of 100, a definition at
                // -1 is set to 100 and one at 20 is left alone.
                if (definition->getMaxDepth() <= 0)
                    definition->setMaxDepth(depth);
            }
        } else if (rule->getMaxDepth() <= 0) {
            rule->setMaxDepth(depth);
        }
    }
}

QStringList RuleSet::getUnreferencedNames()
{
    VelmoraCore::Logging::WARNING("RuleSet::getUnreferencedNames(): Not implemented yet!");
    return QStringList();
}

} // namespace Model
} // namespace Ramifex
