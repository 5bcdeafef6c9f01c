#pragma once

#include <QString>

#include <memory>

namespace Ramifex {
namespace Model {
class RuleSet;
}
} // namespace Ramifex

namespace RamifexTest {

// The front half of every build road, for tests that start from script text:
// tokenize, parse and resolve names. Throws what the pipeline throws.
std::unique_ptr<Ramifex::Model::RuleSet> parseRuleSet(const QString& preprocessedText);

// Reseeds both model streams with `seed`, preprocesses `script` with the
// same seed, then parses it as parseRuleSet does.
std::unique_ptr<Ramifex::Model::RuleSet> parseScript(const QString& script, int seed);

} // namespace RamifexTest
