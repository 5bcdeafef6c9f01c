#pragma once

#include "Ramifex/Parser/Symbol.h"

#include <QString>

namespace Ramifex {
namespace Model {
class Action;
class CustomRule;
class RuleSet;
class Transformation;
} // namespace Model

namespace Parser {

class Tokenizer;

// The recursive-descent parser of VexelScript: one function per production,
// in grammar order. Builds a rule set without resolving names or running
// "set" statements; every syntax error is a ParseError whose message ends
// with the offending symbol's text, at that symbol's position.
class VexelScriptParser {
public:
    // Keeps the tokenizer (not owned); reads nothing yet.
    explicit VexelScriptParser(Tokenizer* tokenizer);

    // A new rule set that the caller owns. Throws ParseError, or the
    // Exception of a rule that cannot be merged.
    Model::RuleSet* parseRuleset();

private:
    // Reads on and returns true when the current symbol has that type.
    bool accept(Symbol::SymbolType type);
    Model::CustomRule* parseRule();
    void parseRuleModifierList(Model::CustomRule* rule);
    Model::Action parseSetAction();
    Model::Action parseAction();
    Model::Transformation parseTransformationList();
    Model::Transformation parseTransformation();

    void getSymbol();
    // The numeric argument at the current symbol, which is then read; a
    // symbol that is no number fails with `message`.
    double number(const char* message);
    QString colorWord(const char* message, bool randomAllowed);
    QString calledRuleName();
    [[noreturn]] void fail(const QString& text) const;
    [[noreturn]] void expected(const char* message) const;

    bool recurseDepth = false;
    Symbol symbol;
    Tokenizer* tokenizer;
};

} // namespace Parser
} // namespace Ramifex
