/*
 * Runs script text through preprocessing, tokenizing, parsing and name resolution; parseScript()
 * adds the seeded first steps and leaves the rest to parseRuleSet().
 */
#include "support/ScriptPipeline.h"

#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"

namespace RamifexTest {

std::unique_ptr<Ramifex::Model::RuleSet> parseRuleSet(const QString& preprocessedText)
{
    Ramifex::Parser::Tokenizer tokenizer(preprocessedText);
    Ramifex::Parser::VexelScriptParser parser(&tokenizer);
    // Owned before names are resolved, so an exception there still frees the rule set.
    std::unique_ptr<Ramifex::Model::RuleSet> ruleSet(parser.parseRuleset());
    ruleSet->resolveNames();
    return ruleSet;
}

std::unique_ptr<Ramifex::Model::RuleSet> parseScript(const QString& script, int seed)
{
    // Seeded before the later stages, so their draws from these sources start from `seed`.
    Ramifex::Model::RandomSources::setSeed(seed);
    Ramifex::Parser::Preprocessor preprocessor;
    return parseRuleSet(preprocessor.process(script, seed));
}

} // namespace RamifexTest
