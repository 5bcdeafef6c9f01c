#pragma once

#include <QString>

namespace Ramifex {
namespace Parser {

// One symbol of a script as the tokenizer hands it to the parser.
class Symbol {
public:
    enum SymbolType {
        Undefined = 0,
        LeftBracket = 1,
        RightBracket = 2,
        MoreThan = 3,
        End = 4,
        Number = 5,
        Multiply = 6,
        UserString = 7,
        Rule = 8,
        Set = 9,
        Operator = 10
    };

    QString text;
    double floatValue = 0;
    int intValue = 0;
    bool isInteger = false;
    // Characters before the symbol, carriage returns not counted; -1 for the
    // end of the text.
    int pos = -1;
    SymbolType type = Undefined;
};

} // namespace Parser
} // namespace Ramifex
