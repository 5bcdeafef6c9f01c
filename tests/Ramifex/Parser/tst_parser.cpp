/*
 * Feeds short scripts through the tokenizer and the parser and checks the rule set, or the error,
 * that comes back. The describe functions flatten a rule set into strings, so a table row can
 * state the expected structure as text. Transformations, which that text leaves out, are compared
 * field by field with values built by the model's own factories. Three tests run once per row of a
 * table; the other two are written out, as they check a flag and an error of another kind. No
 * state passes between tests, since parse builds a new tokenizer and parser for each script.
 */
#include "Ramifex/Model/Action.h"
#include "Ramifex/Model/AmbiguousRule.h"
#include "Ramifex/Model/CustomRule.h"
#include "Ramifex/Model/PrimitiveRule.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Model/Transformation.h"
#include "Ramifex/Parser/ParseError.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"

#include <QtTest>

#include <memory>

using namespace Ramifex::Model;
using Ramifex::Parser::ParseError;
using Ramifex::Parser::Tokenizer;
using Ramifex::Parser::VexelScriptParser;
using VelmoraCore::Exceptions::Exception;
using VelmoraCore::Math::Vector3f;

// Lets QVariant hold a Transformation, which the "expected" column and its QFETCH need. The macro
// has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Ramifex::Model::Transformation)

namespace {

// The caller owns the result and uses it after the tokenizer and parser, both locals, are gone.
// Exceptions from the parser pass straight through to the test.
std::unique_ptr<RuleSet> parse(const QString& script)
{
    Tokenizer tokenizer(script);
    VexelScriptParser parser(&tokenizer);
    return std::unique_ptr<RuleSet>(parser.parseRuleset());
}

// "name" for a plain call, "name 3*,2*" with loop counts, "set key=value".
QString describe(const Action& action)
{
    // A set action has to be picked out first, since the code below dereferences the rule
    // reference.
    if (const SetAction* set = action.getSetAction())
        return QString("set %1=%2").arg(set->key, set->value);
    QString text = action.getRuleRef()->getName();
    QStringList loops;
    // Only the counts are printed, so "3 * { x 1 } 2 * { ry 90 } box" gives "box 3*,2*" whatever
    // the lists hold.
    for (const TransformationLoop& loop : action.getLoops())
        loops << QString("%1*").arg(loop.repetitions);
    return loops.isEmpty() ? text : text + " " + loops.join(",");
}

// "name w=2 md=10 >s: action; action"; only values other than the defaults.
QString describe(const CustomRule* rule)
{
    QString text = rule->getName();
    // A weight of 1 written in the script looks the same as none: "rule r w 1 { box }" gives "r:
    // box".
    if (rule->getWeight() != 1.0)
        text += QString(" w=%1").arg(rule->getWeight());
    if (rule->getMaxDepth() != -1)
        text += QString(" md=%1").arg(rule->getMaxDepth());
    if (rule->getRetirementRule())
        text += " >" + rule->getRetirementRule()->getName();
    QStringList actions;
    for (const Action& action : rule->getActions())
        actions << describe(action);
    // A rule without actions still ends in a colon and a blank, hence the trailing blank in
    // expected strings such as "TopLevelRule: ".
    return text + ": " + actions.join("; ");
}

// Every rule but the built-in primitives, in rule-set order; the
// definitions of a name defined twice in brackets.
QStringList describe(const RuleSet& rules)
{
    QStringList found;
    for (const Rule* rule : rules.getRules()) {
        // A rule that matches neither cast is dropped without a trace; this is what keeps the
        // primitives out of the list.
        if (auto* custom = dynamic_cast<const CustomRule*>(rule)) {
            found << describe(custom);
        } else if (auto* ambiguous = dynamic_cast<const AmbiguousRule*>(rule)) {
            QStringList alternatives;
            for (const CustomRule* alternative : ambiguous->getRules())
                alternatives << describe(alternative);
            found << "[" + alternatives.join(" | ") + "]";
        }
    }
    return found;
}

// Appends the items to a default Transformation, the identity. They must be given in script order,
// because rotations, translations and scales do not commute in general.
Transformation compose(std::initializer_list<Transformation> items)
{
    Transformation composed;
    for (const Transformation& t : items)
        composed.append(t);
    return composed;
}

// Compares without a tolerance. That works only while the expected value goes through the same
// arithmetic as the parsed one; a different order of operations may already change the last bit.
bool sameTransformation(const Transformation& a, const Transformation& b)
{
    return a.matrix == b.matrix && a.deltaH == b.deltaH && a.scaleS == b.scaleS && a.scaleV == b.scaleV
        && a.scaleAlpha == b.scaleAlpha && a.absoluteColor == b.absoluteColor && a.blendColor == b.blendColor
        && a.strength == b.strength;
}

// Turns script degrees into the radians the rotation factories take. Because of the exact
// comparison above, a pi with more digits could change the last bits of a matrix and fail the
// rotation row.
const double degree = 3.14159265 / 180;

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which it calls first to
// fill the table for the slot of the same name. Rename such a pair together, or the fetches find
// no columns.
class TestParser : public QObject {
    Q_OBJECT

private slots:
    void buildsRules_data();
    void buildsRules();
    void composesTransformations_data();
    void composesTransformations();
    void reportsSyntaxErrors_data();
    void reportsSyntaxErrors();
    void recordsDepthFirstRecursion();
    void passesMergeFailures();
};

// Each row gives a script and what describe returns for it. The top-level rule comes first, even
// when its statements follow a rule definition or there are none.
void TestParser::buildsRules_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("rules");

    QTest::newRow("empty script") << "" << QStringList{"TopLevelRule: "};
    // No rule named stop is defined here, and parsing still succeeds with the name kept. The rule
    // q shows that modifiers do not carry over to the next rule.
    QTest::newRow("modifiers")
        << "rule r w 2 md 10 > stop { box } rule q { }"
        << QStringList{"TopLevelRule: ", "r w=2 md=10 >stop: box", "q: "};
    // Modifiers may come in any order and more than once. A fraction counts as one number, so 1/4
    // replaces 0.5 and prints as 0.25.
    QTest::newRow("short modifiers repeat, the last wins")
        << "rule r md 3 w 0.5 md 4 weight 1/4 { }" << QStringList{"TopLevelRule: ", "r w=0.25 md=4: "};
    QTest::newRow("top-level statements keep their order around rules")
        << "box rule r { sphere } set maxdepth 5 r"
        << QStringList{"TopLevelRule: box; set maxdepth=5; r", "r: sphere"};
    // A list without a count is a loop that runs once, even when empty, so "{ } box" gives "box
    // 1*" and not "box".
    QTest::newRow("action forms")
        << "{ } box 3 * { x 1 } 2 * { ry 90 } box r::shiny"
        << QStringList{"TopLevelRule: box 1*; box 3*,2*; r::shiny"};
    QTest::newRow("any integer counts, even 0 and negative")
        << "0 * { x 1 } -2 * { } box" << QStringList{"TopLevelRule: box 0*,-2*"};
    // The short key md is stored as maxdepth, and #FFF comes out in lower case. The last statement
    // has no value, so the end symbol #END# is recorded as its value and no error is raised.
    QTest::newRow("set actions in rule bodies, set values as written")
        << "rule r { set background #FFF set md 2 set seed initial } set maxdepth"
        << QStringList{"TopLevelRule: set maxdepth=#END#", "r: set background=#fff; set maxdepth=2; set seed=initial"};
    // A bracketed value such as [1 2] stays one symbol despite its blank. The final { is taken as
    // a plain value too and does not open a transformation list.
    QTest::newRow("set value may be any symbol")
        << "set colorpool list:red,blue set background [1 2] set translation {"
        << QStringList{"TopLevelRule: set colorpool=list:red,blue; set background=[1 2]; set translation={"};
    QTest::newRow("names are lower case, bracketed calls trimmed")
        << "RULE Tree { Box \ttriangle[0,0,0;1,0,0;0,1,0]\r\n }"
        << QStringList{"TopLevelRule: ", "tree: box; triangle[0,0,0;1,0,0;0,1,0]"};
    // The merged entry moves behind q although r was defined first, and the third definition joins
    // the same entry instead of nesting another one.
    QTest::newRow("a second definition makes an ambiguous rule at the end")
        << "rule r w 1 { box } rule q { } rule r w 3 { sphere } rule r { dot }"
        << QStringList{"TopLevelRule: ", "q: ", "[r: box | r w=3: sphere | r: dot]"};
}

void TestParser::buildsRules()
{
    QFETCH(QString, script);
    QFETCH(QStringList, rules);
    try {
        // The temporary rule set lives until describe has returned, and the strings do not depend
        // on it afterwards.
        QCOMPARE(describe(*parse(script)), rules);
    } catch (const Exception& error) {
        QFAIL(qPrintable(error.getMessage()));
    }
}

// The lists stand without a rule call, which the test function adds. The expected side uses the
// model's factories, so a row checks which factory the parser picks and with what arguments, not
// the matrices the factories compute.
void TestParser::composesTransformations_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<Transformation>("expected");

    QTest::newRow("empty is the identity") << "{ }" << Transformation();
    QTest::newRow("translations")
        << "{ x 1 y -2 z 0.5 }"
        << compose({Transformation::createX(1), Transformation::createY(-2), Transformation::createZ(0.5)});
    QTest::newRow("rotations in degrees")
        << "{ rx 90 ry 45 rz -30 }"
        << compose({Transformation::createRX(90 * degree), Transformation::createRY(45 * degree),
                    Transformation::createRZ(-30 * degree)});
    // After "s 2" the next symbol is x, not a number, so the 2 applies to all three axes and x
    // starts the next item.
    QTest::newRow("uniform scale leaves the next item")
        << "{ s 2 x 1 }" << compose({Transformation::createScale(2, 2, 2), Transformation::createX(1)});
    QTest::newRow("scale per axis") << "{ s 1 2 3 }" << Transformation::createScale(1, 2, 3);
    QTest::newRow("mirrors") << "{ fx fy fz }"
                             << compose({Transformation::createScale(-1, 1, 1), Transformation::createScale(1, -1, 1),
                                         Transformation::createScale(1, 1, -1)});
    QTest::newRow("matrix in reading order")
        << "{ matrix 1 2 3 4 5 6 7 8 9 }" << Transformation::createMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9});
    QTest::newRow("reflection") << "{ reflect 1 0 0 }" << Transformation::createPlaneReflection(Vector3f(1, 0, 0));
    // Hue is an offset with 0 as its neutral value, while the other three are factors with 1. Each
    // item therefore sets one argument and leaves the rest neutral.
    QTest::newRow("colour factors, short forms and fractions")
        << "{ h 30 sat 0.5 b 1/2 a 0.25 }"
        << compose({Transformation::createHSV(30, 1, 1, 1), Transformation::createHSV(0, 0.5f, 1, 1),
                    Transformation::createHSV(0, 1, 0.5f, 1), Transformation::createHSV(0, 1, 1, 0.25f)});
    // Colours are kept by name, in lower case, so "random" is still a word here and no colour has
    // been drawn.
    QTest::newRow("colours") << "{ color red c #00ff00 color RANDOM }"
                             << compose({Transformation::createColor("red"), Transformation::createColor("#00ff00"),
                                         Transformation::createColor("random")});
    QTest::newRow("blend") << "{ blend blue 1 }" << Transformation::createBlend("blue", 1);
}

void TestParser::composesTransformations()
{
    QFETCH(QString, list);
    QFETCH(Transformation, expected);
    // The call is needed because a list with no rule name after it is a syntax error.
    const std::unique_ptr<RuleSet> rules = parse(list + " box");
    const QList<Action>& actions = rules->getTopLevelRule()->getActions();
    // A failed QCOMPARE returns from the function, so these size checks also guard the indexing
    // below.
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions[0].getLoops().size(), 1);
    QCOMPARE(actions[0].getLoops()[0].repetitions, 1);
    QVERIFY(sameTransformation(actions[0].getLoops()[0].transformation, expected));
}

// Positions count from 0. A word or number is reported at the blank before it, a bracket at the
// bracket itself: in "rule r x {" the x has index 7 and is reported at 6, while in "rule r w { }"
// the bracket is reported at its own index, 9. At the end of the input the position is -1.
void TestParser::reportsSyntaxErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("position");

    QTest::newRow("unknown modifier")
        << "rule r x {" << "In rule modifier list: expected maxdepth or weight. Found: x" << 6;
    QTest::newRow("fractional maxdepth")
        << "rule r md 2.5 {" << "Rule modifier 'maxdepth' expected integer argument. Found: 2.5" << 9;
    QTest::newRow("weight without number")
        << "rule r w { }" << "Rule modifier 'weight' expected numerical argument. Found: {" << 9;
    QTest::newRow("retirement without name")
        << "rule r md 2 > { }" << "After maxdepth retirement operator a rule name is expected. Found: {" << 14;
    // An ordinary name such as foo ends the modifier list, so the bracket is missed. The x in the
    // first row is a transformation keyword and gets the modifier message at the same position.
    QTest::newRow("no bracket after the name")
        << "rule r foo {" << "After rule name a left bracket is expected. Found: foo" << 6;
    QTest::newRow("no rule name") << "rule { }" << "After rule identifier a rule name is expected. Found: {" << 5;
    QTest::newRow("unclosed rule")
        << "rule r { box" << "A rule definition must end with a right bracket. Found: #END#" << -1;
    // The word rule cannot start an action, so the body ends there and the parser looks for the
    // closing bracket.
    QTest::newRow("rule inside a rule")
        << "rule r { rule q { } }" << "A rule definition must end with a right bracket. Found: rule" << 8;
    QTest::newRow("closing bracket at top level")
        << "box }" << "Unexpected symbol found. At this scope only RULE and SET statements are allowed. Found: }" << 4;
    QTest::newRow("operator at top level")
        << "x" << "Unexpected symbol found. At this scope only RULE and SET statements are allowed. Found: x" << 0;
    QTest::newRow("second list instead of a loop")
        << "3 * { x 1 } { y 1 } box" << "Expected a rule name or a new loop after the transformation list. Found: {" << 12;
    // The error points at the count itself, at 0, and not at the star behind it.
    QTest::newRow("fractional count")
        << "2.5 * { x 1 } box" << "Expected an integer count in the transformation loop. Found: 2.5" << 0;
    QTest::newRow("count without star") << "2 { x 1 } box" << "Expected a '*' after the transformation count. Found: {" << 2;
    QTest::newRow("star without list")
        << "2 * box" << "Transformation List: Expected a left bracket. Found: box" << 3;
    QTest::newRow("list without rule name")
        << "{ x 1 } }" << "Expected a rule name after the transformation list. Found: }" << 8;
    QTest::newRow("list not closed")
        << "{ x 1 box" << "Transformation List: Expected a right bracket or an operator. Found: box" << 5;
    QTest::newRow("translation without number")
        << "{ x } box" << "Transformation 'X' (X-axis translation): Expected numerical parameter. Found: }" << 4;
    QTest::newRow("y without number")
        << "{ y z } box" << "Transformation 'Y' (Y-axis translation): Expected numerical parameter. Found: z" << 3;
    QTest::newRow("z at the end")
        << "{ z" << "Transformation 'Z' (Z-axis translation): Expected numerical parameter. Found: #END#" << -1;
    QTest::newRow("rotations")
        << "{ rx ry 1 } box" << "Transformation 'RX' (X-axis rotation): Expected numerical parameter. Found: ry" << 4;
    QTest::newRow("ry") << "{ ry } box" << "Transformation 'RY' (Y-axis rotation): Expected numerical parameter. Found: }" << 5;
    QTest::newRow("rz") << "{ rz } box" << "Transformation 'RZ' (Z-axis rotation): Expected numerical parameter. Found: }" << 5;
    QTest::newRow("hue") << "{ h } box" << "Transformation 'hue': Expected numerical parameter. Found: }" << 4;
    QTest::newRow("sat") << "{ sat } box" << "Transformation 'sat': Expected numerical parameter. Found: }" << 6;
    QTest::newRow("brightness")
        << "{ b } box" << "Transformation 'brightness': Expected numerical parameter. Found: }" << 4;
    QTest::newRow("alpha") << "{ a } box" << "Transformation 'alpha': Expected numerical parameter. Found: }" << 4;
    QTest::newRow("unknown colour")
        << "{ color nosuchcolour } box" << "Transformation 'color': Expected a valid color. Found: nosuchcolour" << 7;
    // The word random is accepted by color but not by blend, which needs an actual colour.
    QTest::newRow("blend with random")
        << "{ blend random 0.5 } box"
        << "Transformation 'blend': Expected a valid color as first argument. Found: random" << 7;
    QTest::newRow("blend without strength")
        << "{ blend red } box" << "Transformation 'blend': Expected a numerical value as second argument. Found: }" << 12;
    QTest::newRow("matrix with eight values")
        << "{ matrix 1 2 3 4 5 6 7 8 } box" << "Transformation 'matrix': Expected nine (9) parameters. Found: }" << 25;
    QTest::newRow("scale without number")
        << "{ s } box" << "Transformation 'S' (size): Expected numerical parameter. Found: }" << 4;
    // Scale takes one number or three. Once a second is read, the third is required.
    QTest::newRow("scale with two numbers")
        << "{ s 1 2 x } box" << "Transformation 'S' (size): Expected third numerical parameter. Found: x" << 7;
    QTest::newRow("reflect without numbers")
        << "{ reflect } box" << "Transformation 'reflect': Expected numerical parameter. Found: }" << 10;
    QTest::newRow("reflect with one number")
        << "{ reflect 1 } box" << "Transformation 'reflect': Expected second numerical parameter. Found: }" << 12;
    QTest::newRow("reflect with two numbers")
        << "{ reflect 1 0 } box" << "Transformation 'reflect': Expected third numerical parameter. Found: }" << 14;
    // Here the position belongs to the symbol after the one named in the message: v has index 2,
    // but 3 is the blank before the 1.
    QTest::newRow("v is no transformation") << "{ v 1 } box" << "Unknown transformation type: v" << 3;
    QTest::newRow("weight is no transformation") << "{ weight 2 } box" << "Unknown transformation type: weight" << 8;
    // The modifier keyword weight is refused as a setting name, whereas maxdepth and its short
    // form md are accepted in buildsRules_data.
    QTest::newRow("set with a keyword") << "set weight 2" << "Expected a valid setting name. Found: weight" << 3;
    QTest::newRow("set without key") << "set" << "Expected a valid setting name. Found: #END#" << -1;
}

void TestParser::reportsSyntaxErrors()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    QFETCH(int, position);
    try {
        parse(script);
        // Reached only if parse did not throw. QFAIL records the failure and returns; it does not
        // throw, so the handler below never sees it.
        QFAIL("no error");
    } catch (const ParseError& error) {
        QCOMPARE(error.getMessage(), message);
        QCOMPARE(error.getPosition(), position);
    }
}

void TestParser::recordsDepthFirstRecursion()
{
    QVERIFY(!parse("set recursion breadth box")->getRecurseDepth());
    // The statement stands both in a rule body and at top level. Besides setting the flag, each
    // one stays in its rule as an ordinary set action.
    const std::unique_ptr<RuleSet> rules = parse("rule r { set recursion depth } set recursion depth box");
    QVERIFY(rules->getRecurseDepth());
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    QCOMPARE(describe(*rules), (QStringList{"TopLevelRule: set recursion=depth; box", "r: set recursion=depth"}));
    // Inside a rule body the statement is recorded as well: it is read, not run.
    QVERIFY(parse("rule r { set recursion depth }")->getRecurseDepth());
}

void TestParser::passesMergeFailures()
{
    // The first matching handler wins, so ParseError is caught ahead of the general Exception. The
    // clash with the built-in box arises when the rule is merged into the set, not from the
    // syntax, and so has to arrive as a plain Exception.
    try {
        parse("rule box { }");
        QFAIL("no error");
    } catch (const ParseError&) {
        QFAIL("a merge failure has no position");
    } catch (const Exception& error) {
        QCOMPARE(error.getMessage(),
                 QString("A primitive rule already exists with the name: 'box'. New definitions can not merged."));
    }
}

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestParser)
#include "tst_parser.moc"
