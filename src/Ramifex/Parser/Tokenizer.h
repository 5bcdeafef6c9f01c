#pragma once

#include "Ramifex/Parser/Symbol.h"

#include <QString>
#include <QVector>

namespace Ramifex {
namespace Parser {

// Cuts a preprocessed script into the symbols the parser reads: drops
// comments, lower-cases names and keywords (the language ignores case),
// expands the short keyword forms and converts numbers. The whole scan runs
// in the constructor, which throws ParseError on the first lexical error.
class Tokenizer {
public:
    explicit Tokenizer(QString input);

    // The next symbol; after the last one, the end symbol "#END#" at -1,
    // however often it is asked for.
    Symbol getSymbol();

private:
    QVector<Symbol> symbols;
    int current = -1;
};

} // namespace Parser
} // namespace Ramifex
