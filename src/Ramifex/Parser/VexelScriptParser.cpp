/*
 * Parses with one symbol of lookahead: `symbol` holds the next unread one, and a parse function is
 * entered with it on its first symbol and leaves it just past its last. parseRuleset fetches the
 * first symbol and loops over the statements; rules descend through modifiers, actions and
 * transformation lists down to single operators with their arguments. Text or numbers needed later
 * must be copied out before getSymbol replaces `symbol`. The first mismatch throws through
 * expected and fail, so no function returns a partial result.
 */
#include "Ramifex/Parser/VexelScriptParser.h"

#include "Ramifex/Model/Action.h"
#include "Ramifex/Model/CustomRule.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Model/Transformation.h"
#include "Ramifex/Model/TransformationLoop.h"
#include "Ramifex/Parser/ParseError.h"
#include "Ramifex/Parser/Tokenizer.h"

#include <QColor>
#include <QList>
#include <QVector>

#include <memory>

using Ramifex::Model::Action;
using Ramifex::Model::CustomRule;
using Ramifex::Model::RuleSet;
using Ramifex::Model::Transformation;
using Ramifex::Model::TransformationLoop;
using VelmoraCore::Math::Vector3f;

namespace Ramifex {
namespace Parser {

namespace {

// Scripts give angles in degrees; this constant, not full-precision pi,
// fixes the bits of every rotated structure.
double toRadians(double degrees)
{
    return degrees * 3.14159265 / 180;
}

// Must list the same three symbol types that parseAction branches on: both statement loops ask
// here before they call it.
bool startsAction(Symbol::SymbolType type)
{
    return type == Symbol::LeftBracket || type == Symbol::Number || type == Symbol::UserString;
}

} // namespace

VexelScriptParser::VexelScriptParser(Tokenizer* tokenizer) : tokenizer(tokenizer) {}

bool VexelScriptParser::accept(Symbol::SymbolType type)
{
    // A mismatch consumes nothing, so the caller can still name the offending symbol in its error.
    if (symbol.type != type)
        return false;
    getSymbol();
    return true;
}

// Top-level statements keep their order as the top-level rule's actions,
// whatever rule definitions stand between them.
RuleSet* VexelScriptParser::parseRuleset()
{
    // Held by a smart pointer until the end, because a syntax error leaves by exception and would
    // otherwise leak the rule set.
    std::unique_ptr<RuleSet> rules(new RuleSet());
    getSymbol();
    for (;;) {
        if (symbol.type == Symbol::Rule) {
            rules->addRule(parseRule());
        } else if (symbol.type == Symbol::Set) {
            rules->getTopLevelRule()->appendAction(parseSetAction());
        } else if (startsAction(symbol.type)) {
            rules->getTopLevelRule()->appendAction(parseAction());
        } else if (symbol.type == Symbol::End) {
            // Reading past the end is harmless: the tokenizer keeps returning the end symbol.
            getSymbol();
            // "set" statements are only recorded while parsing, so parseSetAction leaves this flag
            // behind. It applies to the whole rule set, wherever the statement stood, even inside
            // a rule body.
            if (recurseDepth)
                rules->setRecurseDepth(true);
            return rules.release();
        } else {
            // Never returns, which keeps the loop from spinning on a symbol that nobody consumes.
            expected("Unexpected symbol found. At this scope only RULE and SET statements are allowed. Found: ");
        }
    }
}

CustomRule* VexelScriptParser::parseRule()
{
    if (symbol.type != Symbol::Rule)
        expected("Unexpected: trying to parse Rule not starting with rule identifier. Found: ");
    getSymbol();
    if (symbol.type != Symbol::UserString)
        expected("After rule identifier a rule name is expected. Found: ");
    std::unique_ptr<CustomRule> rule(new CustomRule(symbol.text));
    getSymbol();

    // Anything but a bracket is tried as a modifier. The list stops at the first symbol that is no
    // operator, so a stray name after the rule name fails at the bracket check below.
    if (symbol.type != Symbol::LeftBracket)
        parseRuleModifierList(rule.get());
    if (!accept(Symbol::LeftBracket))
        expected("After rule name a left bracket is expected. Found: ");

    // The closing bracket is tested first, so an empty body is valid. If the script ends inside
    // the body, the end symbol matches no branch and raises the error instead of looping on.
    for (;;) {
        if (accept(Symbol::RightBracket))
            return rule.release();
        if (symbol.type == Symbol::Set)
            rule->appendAction(parseSetAction());
        else if (startsAction(symbol.type))
            rule->appendAction(parseAction());
        else
            expected("A rule definition must end with a right bracket. Found: ");
    }
}

// Modifiers may repeat; a later value replaces an earlier one.
void VexelScriptParser::parseRuleModifierList(CustomRule* rule)
{
    while (symbol.type == Symbol::Operator) {
        if (symbol.text == "weight") {
            getSymbol();
            rule->setWeight(number("Rule modifier 'weight' expected numerical argument. Found: "));
        } else if (symbol.text == "maxdepth") {
            getSymbol();
            // Unlike weight, which takes any number, a depth must be written as an integer.
            if (symbol.type != Symbol::Number || !symbol.isInteger)
                expected("Rule modifier 'maxdepth' expected integer argument. Found: ");
            // Copied before reading on, since getSymbol overwrites the symbol that holds it.
            const int depth = symbol.intValue;
            getSymbol();
            rule->setMaxDepth(depth);
            // The retirement rule is optional and belongs to the maxdepth just read. Its name is
            // stored as text, so that rule may be defined later in the script.
            if (accept(Symbol::MoreThan)) {
                if (symbol.type != Symbol::UserString)
                    expected("After maxdepth retirement operator a rule name is expected. Found: ");
                const QString retirement = symbol.text;
                getSymbol();
                rule->setRetirementRule(retirement);
            }
        } else {
            expected("In rule modifier list: expected maxdepth or weight. Found: ");
        }
    }
}

// Every key is accepted here; one the builder does not know fails when the
// statement runs. The value is the next symbol's text, whatever it is.
Action VexelScriptParser::parseSetAction()
{
    // The result can be ignored: both callers have already seen the Set symbol.
    accept(Symbol::Set);
    // The word "maxdepth" arrives as an operator because it is also a rule modifier, so it needs
    // its own admission as a setting name.
    const bool maxDepthKeyword = symbol.type == Symbol::Operator && symbol.text == "maxdepth";
    if (symbol.type != Symbol::UserString && !maxDepthKeyword)
        expected("Expected a valid setting name. Found: ");
    const QString key = symbol.text;
    getSymbol();
    const QString value = symbol.text;
    getSymbol();
    // Only this exact pair sets the flag; the statement is still returned as an ordinary action as
    // well.
    if (key == "recursion" && value == "depth")
        recurseDepth = true;
    return Action(key, value);
}

// Tells three forms apart by their first symbol: a bracketed transformation list and a rule name,
// a bare rule name, or one or more counted loops and a rule name.
Action VexelScriptParser::parseAction()
{
    if (symbol.type == Symbol::LeftBracket) {
        const Transformation t = parseTransformationList();
        // Checked here because calledRuleName takes the current text without looking at its type.
        if (symbol.type != Symbol::UserString)
            expected("Expected a rule name after the transformation list. Found: ");
        return Action(t, calledRuleName());
    }
    if (symbol.type == Symbol::UserString)
        return Action(calledRuleName());
    if (symbol.type != Symbol::Number)
        expected("A rule action must start with either a number, a rule name or a left bracket. Found: ");

    // The rule name comes after the loops, and the action is built from that name, so the loops
    // are collected first and added afterwards in script order.
    QList<TransformationLoop> loops;
    // After a list, another number opens a further loop; any other symbol ends the series and must
    // be the rule name.
    while (symbol.type == Symbol::Number) {
        if (!symbol.isInteger)
            expected("Expected an integer count in the transformation loop. Found: ");
        TransformationLoop loop;
        loop.repetitions = symbol.intValue;
        getSymbol();
        if (!accept(Symbol::Multiply))
            expected("Expected a '*' after the transformation count. Found: ");
        loop.transformation = parseTransformationList();
        loops.append(loop);
    }
    if (symbol.type != Symbol::UserString)
        expected("Expected a rule name or a new loop after the transformation list. Found: ");
    Action action(calledRuleName());
    for (const TransformationLoop& loop : qAsConst(loops))
        action.addTransformationLoop(loop);
    return action;
}

// Appends the operators in script order to a default transformation, which is also the result for
// an empty list.
Transformation VexelScriptParser::parseTransformationList()
{
    if (!accept(Symbol::LeftBracket))
        expected("Transformation List: Expected a left bracket. Found: ");
    Transformation composed;
    while (symbol.type == Symbol::Operator)
        composed.append(parseTransformation());
    // Surplus arguments end up here: in "x 1 2" the operator takes the 1, and the 2 is neither an
    // operator nor a bracket.
    if (!accept(Symbol::RightBracket))
        expected("Transformation List: Expected a right bracket or an operator. Found: ");
    return composed;
}

Transformation VexelScriptParser::parseTransformation()
{
    if (symbol.type != Symbol::Operator)
        expected("Transformation: Expected transformation identifier (e.g. 'x' or 'rx'). Found: ");
    // Kept by value, because reading the arguments replaces the symbol.
    const QString k = symbol.text;
    getSymbol();

    if (k == "x")
        return Transformation::createX(number("Transformation 'X' (X-axis translation): Expected numerical parameter. Found: "));
    if (k == "y")
        return Transformation::createY(number("Transformation 'Y' (Y-axis translation): Expected numerical parameter. Found: "));
    if (k == "z")
        return Transformation::createZ(number("Transformation 'Z' (Z-axis translation): Expected numerical parameter. Found: "));
    if (k == "rx")
        return Transformation::createRX(toRadians(number("Transformation 'RX' (X-axis rotation): Expected numerical parameter. Found: ")));
    if (k == "ry")
        return Transformation::createRY(toRadians(number("Transformation 'RY' (Y-axis rotation): Expected numerical parameter. Found: ")));
    if (k == "rz")
        return Transformation::createRZ(toRadians(number("Transformation 'RZ' (Z-axis rotation): Expected numerical parameter. Found: ")));
    // The four arguments are hue, saturation, brightness and alpha. Each of these keywords sets
    // its own and passes 0, 1, 1, 1 for the others.
    if (k == "hue")
        return Transformation::createHSV(float(number("Transformation 'hue': Expected numerical parameter. Found: ")), 1, 1, 1);
    if (k == "sat")
        return Transformation::createHSV(0, float(number("Transformation 'sat': Expected numerical parameter. Found: ")), 1, 1);
    if (k == "brightness")
        return Transformation::createHSV(0, 1, float(number("Transformation 'brightness': Expected numerical parameter. Found: ")), 1);
    if (k == "alpha")
        return Transformation::createHSV(0, 1, 1, float(number("Transformation 'alpha': Expected numerical parameter. Found: ")));
    if (k == "color")
        return Transformation::createColor(colorWord("Transformation 'color': Expected a valid color. Found: ", true));
    if (k == "blend") {
        // Read into a local first: C++ does not fix the order in which call arguments are
        // evaluated, and the colour must be consumed before the number. The size and reflection
        // branches use locals for the same reason.
        const QString color = colorWord("Transformation 'blend': Expected a valid color as first argument. Found: ", false);
        return Transformation::createBlend(color, number("Transformation 'blend': Expected a numerical value as second argument. Found: "));
    }
    if (k == "matrix") {
        QVector<double> values;
        for (int i = 0; i < 9; ++i)
            values.append(number("Transformation 'matrix': Expected nine (9) parameters. Found: "));
        return Transformation::createMatrix(values);
    }
    if (k == "s") {
        const double first = number("Transformation 'S' (size): Expected numerical parameter. Found: ");
        // The symbol after the first number decides between the forms: "s 2" scales by (2, 2, 2)
        // and "s 1 2 3" by (1, 2, 3), while "s 1 2" fails for want of a third number.
        if (symbol.type != Symbol::Number)
            return Transformation::createScale(first, first, first);
        const double second = number("Transformation 'S' (size): Expected numerical parameter. Found: ");
        const double third = number("Transformation 'S' (size): Expected third numerical parameter. Found: ");
        return Transformation::createScale(first, second, third);
    }
    if (k == "reflect") {
        const float nx = float(number("Transformation 'reflect': Expected numerical parameter. Found: "));
        const float ny = float(number("Transformation 'reflect': Expected second numerical parameter. Found: "));
        const float nz = float(number("Transformation 'reflect': Expected third numerical parameter. Found: "));
        return Transformation::createPlaneReflection(Vector3f(nx, ny, nz));
    }
    // The three flips take no argument; each mirrors one axis by a scale of -1.
    if (k == "fx")
        return Transformation::createScale(-1, 1, 1);
    if (k == "fy")
        return Transformation::createScale(1, -1, 1);
    if (k == "fz")
        return Transformation::createScale(1, 1, -1);
    // Reached by operators that are no transformations, such as "weight" or "maxdepth" inside a
    // list.
    fail("Unknown transformation type: " + k);
}

void VexelScriptParser::getSymbol()
{
    symbol = tokenizer->getSymbol();
}

double VexelScriptParser::number(const char* message)
{
    if (symbol.type != Symbol::Number)
        expected(message);
    // Integers are kept in a separate field; both kinds leave here as double, so "x 1" works as
    // well as "x 1.5".
    const double value = symbol.isInteger ? symbol.intValue : symbol.floatValue;
    getSymbol();
    return value;
}

// "random" draws from the colour pool, which a blend cannot.
QString VexelScriptParser::colorWord(const char* message, bool randomAllowed)
{
    const bool random = randomAllowed && symbol.text.toLower() == "random";
    // Only the text is tested, not the symbol type, so whatever QColor can parse passes. The word
    // is returned as written, not as a colour value.
    if (!random && !QColor::isValidColor(symbol.text))
        expected(message);
    const QString word = symbol.text;
    getSymbol();
    return word;
}

// Bracketed names may carry tabs or line breaks around them.
QString VexelScriptParser::calledRuleName()
{
    // Callers must have checked that the current symbol is a user string.
    const QString name = symbol.text.trimmed();
    getSymbol();
    return name;
}

void VexelScriptParser::fail(const QString& text) const
{
    // Takes the position of the symbol that is current at the call.
    throw ParseError(text, symbol.pos);
}

void VexelScriptParser::expected(const char* message) const
{
    // The symbol's text is joined on directly, so a message has to bring its own "Found: " and
    // trailing space.
    fail(message + symbol.text);
}

} // namespace Parser
} // namespace Ramifex
