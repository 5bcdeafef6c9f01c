/*
 * Builds rule sets in memory and checks how RuleSet stores rules, merges definitions of one name
 * and binds called names to rules. Calls are put on the top-level rule or on added rules first,
 * and resolveNames then fills the references that the tests read, so the order of these steps
 * matters. Two table-driven tests compare whole name lists and error texts exactly, which ties
 * them to the built-in order and the wording of messages. One test goes on from script text
 * through parser and builder to a recorded draw call. Every test makes its own RuleSet, so merged
 * rules and class records do not carry over.
 */
#include "support/CapturingLogger.h"
#include "support/RecordingRenderer.h"

#include "Ramifex/Model/Action.h"
#include "Ramifex/Model/AmbiguousRule.h"
#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/CustomRule.h"
#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/PrimitiveRule.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Model/RuleState.h"
#include "Ramifex/Model/TriangleRule.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"
#include "VelmoraCore/Exceptions/Exception.h"

#include <QtTest>

#include <memory>

using namespace Ramifex::Model;
using RamifexTest::CapturingLogger;
using VelmoraCore::Exceptions::Exception;
using VelmoraCore::Math::Vector3f;

namespace {

// Returns a raw pointer that the tests do not delete: they hand it to RuleSet::addRule and may
// keep it to look at the rule later. Each call becomes one action in list order, which lets a test
// find the reference of calls[i] at index i.
CustomRule* customRule(const QString& name, const QStringList& calls = {}, double weight = 1)
{
    auto rule = new CustomRule(name);
    rule->setWeight(weight);
    for (const QString& call : calls)
        rule->appendAction(Action(call));
    return rule;
}

// The rule names in order; a name defined several times shows the weights
// of its definitions, "r[1,2]".
QStringList describe(const RuleSet& ruleSet)
{
    // Reads the stored list itself, so the result shows order and merging at once. Two definitions
    // of r with weights 1 and 3 give the single entry "r[1,3]", while a lone definition gives
    // plain "r" whatever its weight.
    QStringList names;
    for (const Rule* rule : ruleSet.getRules()) {
        QString name = rule->getName();
        // The brackets appear only when this cast succeeds, so an expected "r[1,3]" also proves
        // that the stored object is an AmbiguousRule.
        if (auto ambiguous = dynamic_cast<const AmbiguousRule*>(rule)) {
            QStringList weights;
            for (const CustomRule* definition : ambiguous->getRules())
                weights << QString::number(definition->getWeight());
            name += "[" + weights.join(',') + "]";
        }
        names << name;
    }
    return names;
}

// The order is part of what is tested. Expected lists are written as builtIn plus the added names,
// which works because added rules go behind TopLevelRule; a binding test also relies on sphere
// being at index 1.
const QStringList builtIn{"box", "sphere", "cylinder", "mesh", "line", "dot", "grid", "template", "TopLevelRule"};

} // namespace

// QtTest runs the private slots as tests in the order of declaration. A slot with a partner ending
// in _data is run once for each row that the partner adds.
class TestRuleSet : public QObject {
    Q_OBJECT

private slots:
    void startsWithBuiltInRulesAndDefaultClass();
    void addRuleMerges_data();
    void addRuleMerges();
    void resolvesNames_data();
    void resolvesNames();
    void bindsEveryCallOfOneName();
    void classIsCopiedFromDefaultOnFirstCall();
    void triangleIsReportedAndMadeOnce();
    void triangleCornersWithSpacesFromScript();
    void classRecordsLiveAsLongAsTheirHolders();
    void setRulesMaxDepthKeepsOwnLimits();
    void unreferencedNamesAreNotImplemented();
};

void TestRuleSet::startsWithBuiltInRulesAndDefaultClass()
{
    RuleSet ruleSet;
    QCOMPARE(describe(ruleSet), builtIn);
    QCOMPARE(ruleSet.getTopLevelRule()->getName(), QString("TopLevelRule"));
    QVERIFY(!ruleSet.getRecurseDepth());
    const PrimitiveClass* defaultClass = ruleSet.getDefaultClass();
    QCOMPARE(defaultClass->name, QString());
    QCOMPARE(defaultClass->reflection, 0.0);
    QCOMPARE(defaultClass->ambient, 0.6);
    QCOMPARE(defaultClass->specular, 0.6);
    QCOMPARE(defaultClass->diffuse, 0.6);
    // Compares addresses, not values: the built-in primitives must share the one default record,
    // so that a later change to it reaches them all. Entries that are not a PrimitiveRule give a
    // null cast and are passed over.
    for (const Rule* rule : ruleSet.getRules()) {
        if (auto primitive = dynamic_cast<const PrimitiveRule*>(rule))
            QCOMPARE(primitive->getPrimitiveClass(), defaultClass);
    }
}

// The names are added in order, and each definition gets its position, counted from 1, as its
// weight. The weights in an expected entry therefore tell which definitions were merged into it.
void TestRuleSet::addRuleMerges_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("error");

    QTest::newRow("distinct names are appended") << QStringList{"r", "q"} << (builtIn + QStringList{"r", "q"})
                                                 << QString();
    // The definitions get weights 1, 2 and 3. The third finds the plain r, which leaves its place,
    // and the ambiguous rule holding 1 and 3 is appended after q.
    QTest::newRow("second definition makes an ambiguous rule at the end")
        << QStringList{"r", "q", "r"} << (builtIn + QStringList{"q", "r[1,3]"}) << QString();
    // Here the ambiguous rule exists before q is added. The fourth definition joins it in place,
    // giving "r[1,2,4]" ahead of q; only the step from plain to ambiguous moves a name.
    QTest::newRow("third definition is a third alternative")
        << QStringList{"r", "r", "q", "r"} << (builtIn + QStringList{"r[1,2,4]", "q"}) << QString();
    // Primitive names cannot be merged with script rules, and the refused definition must leave
    // the list as it was.
    QTest::newRow("a rule named like a primitive")
        << QStringList{"box"} << builtIn
        << "A primitive rule already exists with the name: 'box'. New definitions can not merged.";
    QTest::newRow("names are compared exactly") << QStringList{"Box"} << (builtIn + QStringList{"Box"}) << QString();
}

void TestRuleSet::addRuleMerges()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, rules);
    QFETCH(QString, error);

    RuleSet ruleSet;
    // Stays empty when nothing is thrown, so one comparison covers both the rows that expect
    // success and those that expect an error.
    QString message;
    try {
        for (int i = 0; i < names.size(); i++)
            ruleSet.addRule(customRule(names[i], {}, i + 1));
    } catch (const Exception& e) {
        message = e.getMessage();
    }
    QCOMPARE(message, error);
    QCOMPARE(describe(ruleSet), rules);
}

// The calls become actions of the top-level rule, retirement is set on the script rule r unless it
// is empty, and primitives is the expected return value of resolveNames. The rule r is present in
// every row, called or not.
void TestRuleSet::resolvesNames_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("retirement");
    QTest::addColumn<QStringList>("primitives");
    QTest::addColumn<QString>("error");

    const QString triangle = "triangle[0,0,0;1,0,0;0,1,0]";
    QTest::newRow("primitives once each, in order of first call")
        << QStringList{"sphere", "r", "box", "sphere"} << QString() << QStringList{"sphere", "box"} << QString();
    // A qualified name and its bare form are separate entries in the result, while the repeated
    // "box::shiny" is listed once.
    QTest::newRow("class-qualified names as written")
        << QStringList{"box::shiny", "box", "box::shiny", "dot::matte"} << QString()
        << QStringList{"box::shiny", "box", "dot::matte"} << QString();
    QTest::newRow("template counts as a primitive") << QStringList{"template"} << QString()
                                                    << QStringList{"template"} << QString();
    QTest::newRow("triangle") << QStringList{triangle} << QString() << QStringList{triangle} << QString();
    QTest::newRow("triangle corners with spaces")
        << QStringList{"triangle[0,0,0; 1,0,0; 0,1,0]"} << QString()
        << QStringList{"triangle[0,0,0; 1,0,0; 0,1,0]"} << QString();
    QTest::newRow("retirement rule is bound too") << QStringList{"r"} << "grid" << QStringList{"grid"} << QString();
    QTest::newRow("unknown rule") << QStringList{"box", "nothing"} << QString() << QStringList()
                                  << "Unable to resolve rule: nothing";
    // There are no calls at all in this row, so the error shows that names are resolved for rules
    // in the set even if nothing calls them.
    QTest::newRow("unknown retirement rule")
        << QStringList{} << "nothing" << QStringList() << "Unable to resolve rule: nothing";
    QTest::newRow("triangle without corners") << QStringList{"triangle"} << QString() << QStringList()
                                              << "Unable to resolve rule: triangle";
    // At most one class part is accepted. Three parts are reported with the whole name, unlike an
    // unknown base before a single class, which has its own message.
    QTest::newRow("three name parts") << QStringList{"box::a::b"} << QString() << QStringList()
                                      << "Unable to resolve rule: box::a::b";
    QTest::newRow("class of a script rule") << QStringList{"r::shiny"} << QString() << QStringList()
                                            << "Only primitive rules (box, sphere, ...) may have a class specifier: "
                                               "r::shiny is invalid";
    // The first call is valid and binds; the second fails because a triangle takes no class,
    // although it counts as a primitive in the returned list.
    QTest::newRow("class of a triangle")
        << QStringList{triangle, triangle + "::shiny"} << QString() << QStringList()
        << "Only primitive rules (box, sphere, ...) may have a class specifier: " + triangle + "::shiny is invalid";
    QTest::newRow("class of an unknown rule")
        << QStringList{"nothing::shiny"} << QString() << QStringList()
        << "Unable to resolve base rule name: nothing for rule nothing::shiny";
    QTest::newRow("triangle of two points")
        << QStringList{"triangle[0,0,0;1,0,0]"} << QString() << QStringList()
        << "Unable to parse Triangle definition - must be triangle(p1;p2;p3) - found : triangle[0,0,0;1,0,0]";
    // The semicolon at the end opens a fourth, empty corner, so the count is wrong even though the
    // three real corners can be read.
    QTest::newRow("triangle of four points")
        << QStringList{"triangle[0,0,0;1,0,0;0,1,0;]"} << QString() << QStringList()
        << "Unable to parse Triangle definition - must be triangle(p1;p2;p3) - found : triangle[0,0,0;1,0,0;0,1,0;]";
    // This message quotes only the faulty corner, where the messages for a bad number quote the
    // complete call.
    QTest::newRow("corner of two coordinates")
        << QStringList{"triangle[0,0;1,0,0;0,1,0]"} << QString() << QStringList()
        << "Unable to parse Triangle definition - coordinates must be like '0.1,0.2,0.3' - found : 0,0";
    QTest::newRow("bad first coordinate")
        << QStringList{"triangle[0,0,0;1,0,0;x,1,0]"} << QString() << QStringList()
        << "Unable to parse Triangle definition - error in first coordinate - found in : triangle[0,0,0;1,0,0;x,1,0]";
    QTest::newRow("bad second coordinate")
        << QStringList{"triangle[0,x,0;1,0,0;0,1,0]"} << QString() << QStringList()
        << "Unable to parse Triangle definition - error in second coordinate - found in : triangle[0,x,0;1,0,0;0,1,0]";
    // The middle corner "1,0," still has three parts because the empty one after the last comma is
    // kept. The failure is thus a bad third number and not a missing coordinate.
    QTest::newRow("bad third coordinate")
        << QStringList{"triangle[0,0,0;1,0,;0,1,0]"} << QString() << QStringList()
        << "Unable to parse Triangle definition - error in third coordinate - found in : triangle[0,0,0;1,0,;0,1,0]";
}

void TestRuleSet::resolvesNames()
{
    QFETCH(QStringList, calls);
    QFETCH(QString, retirement);
    QFETCH(QStringList, primitives);
    QFETCH(QString, error);

    RuleSet ruleSet;
    for (const QString& call : calls)
        ruleSet.getTopLevelRule()->appendAction(Action(call));
    CustomRule* r = customRule("r");
    r->setMaxDepth(2);
    if (!retirement.isEmpty())
        r->setRetirementRule(retirement);
    ruleSet.addRule(r);

    // The assignment from resolveNames does not happen when it throws, so rows with an error
    // expect an empty list here.
    QStringList result;
    QString message;
    try {
        result = ruleSet.resolveNames();
    } catch (const Exception& e) {
        message = e.getMessage();
    }
    QCOMPARE(message, error);
    QCOMPARE(result, primitives);
    // Covers all rules of the set, including r when no call leads to it. The reference's name is
    // printed on failure, as the row alone does not tell which one stayed unbound.
    if (error.isEmpty()) {
        for (const Rule* rule : ruleSet.getRules()) {
            for (const RuleRef* ref : rule->getRuleRefs())
                QVERIFY2(ref->getRule(), qPrintable(ref->getName()));
        }
    }
}

// One qualified name must lead to one rule object, whichever rule calls it. A second object for
// "sphere::shiny" would break the pointer comparison even if its type and class were equal.
void TestRuleSet::bindsEveryCallOfOneName()
{
    RuleSet ruleSet;
    ruleSet.getTopLevelRule()->appendAction(Action("sphere::shiny"));
    ruleSet.addRule(customRule("r", {"sphere::shiny", "sphere", "r"}));
    ruleSet.resolveNames();

    const QList<RuleRef*> top = ruleSet.getTopLevelRule()->getRuleRefs();
    const QList<RuleRef*> inner = ruleSet.getRules().last()->getRuleRefs();
    QCOMPARE(top[0]->getRule(), inner[0]->getRule());
    auto shiny = dynamic_cast<const PrimitiveRule*>(inner[0]->getRule());
    QVERIFY(shiny);
    QCOMPARE(shiny->getType(), PrimitiveRule::Sphere);
    // The bound rule keeps the bare primitive name; the class is held apart from it and is not
    // part of getName.
    QCOMPARE(shiny->getName(), QString("sphere"));
    QCOMPARE(shiny->getPrimitiveClass()->name, QString("shiny"));
    QCOMPARE(inner[1]->getRule(), ruleSet.getRules()[1]);
    // The rule r calls itself, and the reference must point back at the stored rule. It was added
    // last, hence last().
    QCOMPARE(inner[2]->getRule(), ruleSet.getRules().last());
    // Rules made for a qualified name are reachable through references only. Listing them with the
    // others would change the rule order that other tests compare.
    QVERIFY(!ruleSet.getRules().contains(inner[0]->getRule()));
}

// A class takes the default's values at the moment it is first needed and is independent
// afterwards. Asking with existsPrimitiveClass must not create it, or the copy would be taken too
// early.
void TestRuleSet::classIsCopiedFromDefaultOnFirstCall()
{
    RuleSet ruleSet;
    QVERIFY(!ruleSet.existsPrimitiveClass("shiny"));
    ruleSet.getDefaultClass()->reflection = 0.5;
    QVERIFY(!ruleSet.existsPrimitiveClass("shiny"));
    QVERIFY(!ruleSet.existsPrimitiveClass(""));

    ruleSet.getTopLevelRule()->appendAction(Action("box::shiny"));
    ruleSet.getTopLevelRule()->appendAction(Action("sphere::shiny"));
    ruleSet.resolveNames();
    QVERIFY(ruleSet.existsPrimitiveClass("shiny"));
    QVERIFY(!ruleSet.existsPrimitiveClass("Shiny"));
    PrimitiveClass* shiny = ruleSet.getPrimitiveClass("shiny");
    QCOMPARE(shiny->reflection, 0.5);
    QCOMPARE(shiny->ambient, 0.6);

    // The default goes from 0.5 to 0.25 after the copy was taken. The same record must come back,
    // still with 0.5.
    ruleSet.getDefaultClass()->reflection = 0.25;
    QCOMPARE(ruleSet.getPrimitiveClass("shiny"), shiny);
    QCOMPARE(shiny->reflection, 0.5);
}

void TestRuleSet::triangleIsReportedAndMadeOnce()
{
    CapturingLogger logger;
    RuleSet ruleSet;
    const QString name = "triangle[0,0,0;1,0.5,0;0,1,-2]";
    ruleSet.getTopLevelRule()->appendAction(Action(name));
    ruleSet.getTopLevelRule()->appendAction(Action(name));
    ruleSet.resolveNames();

    // Two equal calls give a single report, which shows that the text is parsed once and the
    // second call reuses the first rule.
    QCOMPARE(logger.infos(), QStringList{"Found:0,0,0;1,0.5,0;0,1,-2"});
    const QList<RuleRef*> refs = ruleSet.getTopLevelRule()->getRuleRefs();
    QCOMPARE(refs[0]->getRule(), refs[1]->getRule());
    auto triangle = dynamic_cast<const TriangleRule*>(refs[0]->getRule());
    QVERIFY(triangle);
    // The rule's own name is a fixed word, while resolveNames returns the call text for a
    // triangle.
    QCOMPARE(triangle->getName(), QString("Triangle"));
    QCOMPARE(triangle->getP2(), Vector3f(1, 0.5f, 0));
    QCOMPARE(triangle->getP3(), Vector3f(0, 1, -2));
    QCOMPARE(triangle->getPrimitiveClass(), ruleSet.getDefaultClass());
}

void TestRuleSet::triangleCornersWithSpacesFromScript()
{
    // Checks that the tokenizer keeps the spaces between corners, so that the call arrives at the
    // resolver as one name. The parser works on a pointer to the tokenizer, which is declared
    // first and so outlives it.
    Ramifex::Parser::Tokenizer tokenizer("{ x 1 } triangle[0,0,0; 1,0,0; 0,1,0]");
    Ramifex::Parser::VexelScriptParser parser(&tokenizer);
    std::unique_ptr<RuleSet> ruleSet(parser.parseRuleset());
    QCOMPARE(ruleSet->resolveNames(), QStringList{"triangle[0,0,0; 1,0,0; 0,1,0]"});

    // The top-level rule and then its one child, as the first two
    // generations of a build apply them.
    RamifexTest::RecordingRenderer renderer;
    Builder builder(&renderer, ruleSet.get(), false);
    ruleSet->getTopLevelRule()->apply(&builder);
    QCOMPARE(builder.getNextStack().size(), 1);
    // Taken as a copy, because the builder's state is overwritten next and applying a rule works
    // on the builder the entry came from.
    const RuleState child = builder.getNextStack().first();
    builder.getState() = child.state;
    child.rule->apply(&builder);
    // The "x 1" of the action adds 1 to each x: corners 0,0,0 and 1,0,0 and 0,1,0 arrive as 1 0 0,
    // 2 0 0 and 1 1 0.
    QCOMPARE(renderer.drawLines(), QStringList{"drawTriangle 1 0 0 2 0 0 1 1 0"});
}

void TestRuleSet::classRecordsLiveAsLongAsTheirHolders()
{
    std::weak_ptr<PrimitiveClass> unheld;
    std::shared_ptr<PrimitiveClass> held;
    {
        RuleSet ruleSet;
        // The temporary shared pointer ends with this statement, leaving the set as the holder of
        // "matte". For "shiny" the test keeps a share of its own, so that record must outlive the
        // set.
        unheld = ruleSet.getPrimitiveClass("matte")->shared_from_this();
        held = ruleSet.getPrimitiveClass("shiny")->shared_from_this();
    }
    QVERIFY(unheld.expired());
    QCOMPARE(held->name, QString("shiny"));
}

// A limit of zero counts as no limit of its own and is replaced, just like an unset one; 3 and 5
// are positive and stay.
void TestRuleSet::setRulesMaxDepthKeepsOwnLimits()
{
    RuleSet ruleSet;
    CustomRule* unlimited = customRule("unlimited");
    CustomRule* zero = customRule("zero");
    zero->setMaxDepth(0);
    CustomRule* own = customRule("own");
    own->setMaxDepth(3);
    CustomRule* firstDefinition = customRule("twice");
    CustomRule* secondDefinition = customRule("twice");
    secondDefinition->setMaxDepth(5);
    for (Rule* rule : {unlimited, zero, own, firstDefinition, secondDefinition})
        ruleSet.addRule(rule);

    ruleSet.setRulesMaxDepth(1000);
    QCOMPARE(unlimited->getMaxDepth(), 1000);
    QCOMPARE(zero->getMaxDepth(), 1000);
    QCOMPARE(own->getMaxDepth(), 3);
    QCOMPARE(firstDefinition->getMaxDepth(), 1000);
    QCOMPARE(secondDefinition->getMaxDepth(), 5);
    // The two definitions of "twice" share one AmbiguousRule at the end of the list. The call
    // passes the limit on to the definitions, while the wrapper itself still reports -1.
    QCOMPARE(ruleSet.getRules().last()->getMaxDepth(), -1);
    QCOMPARE(ruleSet.getRules().first()->getMaxDepth(), 1000);
}

void TestRuleSet::unreferencedNamesAreNotImplemented()
{
    CapturingLogger logger;
    RuleSet ruleSet;
    QCOMPARE(ruleSet.getUnreferencedNames(), QStringList());
    // The empty list alone would look like a real answer, so the warning is checked as well.
    QCOMPARE(logger.warnings(), QStringList{"RuleSet::getUnreferencedNames(): Not implemented yet!"});
}

// Starts a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRuleSet)
#include "tst_ruleset.moc"
