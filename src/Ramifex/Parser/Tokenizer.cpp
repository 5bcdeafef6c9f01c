#include "Ramifex/Parser/Tokenizer.h"

#include "Ramifex/Parser/ParseError.h"

#include <QHash>
#include <QVector>

#include <algorithm>

namespace Ramifex {
namespace Parser {

namespace {

// A symbol text as the character scan cuts it, before classification.
struct RawSymbol {
    QString text;
    int pos;
};

// The character scan: drops comments and cuts the text into symbol texts.
// Positions leave carriage returns out, as the editor counts characters.
class Scanner {
public:
    explicit Scanner(QString input) : text(std::move(input) + ' ') {}

    QVector<RawSymbol> run()
    {
        while (i < text.size())
            step();
        // Text still buffered here stands inside a comment.
        return found;
    }

private:
    void step()
    {
        const QChar c = text[i];
        if (c == '\r') {
            ++crCount;
            inLineComment = false;
        }
        if (c == '#' && startsLine()) {
            // The character after the '#' is examined too: a line holding
            // only '#' must end its comment at its own line break.
            inLineComment = true;
            ++i;
            return;
        }
        if (readCommentMarker())
            return;
        if (inLineComment || inBlockComment) {
            ++i;
            return;
        }
        if (c == '[')
            readBracketed();
        else if (c == '{' || c == '}' || c == ' ' || c == '\r' || c == '\n')
            readSeparator(c);
        else {
            buffer += c;
            ++i;
        }
    }

    bool startsLine() const { return i == 0 || text[i - 1] == '\r' || text[i - 1] == '\n'; }

    // Markers count in every state, inside comments and words alike.
    bool readCommentMarker()
    {
        if (i + 1 >= text.size())
            return false;
        const QChar c = text[i];
        const QChar next = text[i + 1];
        if (c == '*' && next == '/')
            inBlockComment = false;
        else if (c == '/' && next == '/')
            inLineComment = true;
        else if (c == '/' && next == '*')
            inBlockComment = true;
        else
            return false;
        i += 2;
        return true;
    }

    // Everything up to the next ']' belongs to the symbol, spaces and line
    // breaks included, so that triangle[...] keeps its point list whole.
    void readBracketed()
    {
        const int close = text.indexOf(']', i);
        if (close < 0)
            throw ParseError("No matching ']' found for '['", tokenStart);
        buffer += text.midRef(i, close - i);
        buffer += ']';
        recordBuffer();
        tokenStart = close;
        i = close + 1;
    }

    void readSeparator(QChar c)
    {
        removeSpaces(buffer);
        if (!buffer.isEmpty())
            recordBuffer();
        if (c == '{' || c == '}')
            found.append({c == '{' ? leftBrace : rightBrace, i - crCount});
        tokenStart = i;
        ++i;
    }

    // Records an exact copy, so that the buffer keeps its capacity for the
    // next symbol instead of growing again from nothing.
    void recordBuffer()
    {
        found.append({QString(buffer.constData(), buffer.size()), tokenStart - crCount});
        buffer.resize(0);
    }

    // Tabs and other spaces are ordinary characters inside a word and only
    // disappear when the word ends.
    static void removeSpaces(QString& word)
    {
        const auto isSpace = [](QChar c) { return c.isSpace(); };
        if (std::any_of(word.cbegin(), word.cend(), isSpace))
            word.truncate(int(std::remove_if(word.begin(), word.end(), isSpace) - word.begin()));
    }

    const QString text;
    const QString leftBrace = QStringLiteral("{");
    const QString rightBrace = QStringLiteral("}");
    QVector<RawSymbol> found;
    QString buffer;
    int i = 0;
    int tokenStart = 0;
    int crCount = 0;
    bool inLineComment = false;
    bool inBlockComment = false;
};

// Keywords by the text they are written with; short forms map to their
// long form, which is what the parser sees.
const QHash<QString, QString>& keywords()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const char* word : {"weight", "maxdepth", "fz", "fy", "fx", "s", "rz", "ry", "rx", "z", "y", "x", "v",
                                 "brightness", "sat", "hue", "matrix", "alpha", "blend", "color", "reflect"})
            t.insert(word, word);
        t.insert("md", "maxdepth");
        t.insert("w", "weight");
        t.insert("h", "hue");
        t.insert("b", "brightness");
        t.insert("a", "alpha");
        t.insert("c", "color");
        return t;
    }();
    return table;
}

bool startsNumber(const QString& text)
{
    static const QString numberStarts = QStringLiteral("+-0123456789");
    return !text.isEmpty() && numberStarts.contains(text[0]);
}

// A part of a fraction that does not convert counts as 0.
int fractionPart(const QStringRef& text)
{
    return text.toInt(nullptr, 10);
}

void readNumber(Symbol& symbol)
{
    const QString& s = symbol.text;
    if (s.count('/') == 1) {
        const int slash = s.indexOf('/');
        const int numerator = fractionPart(s.leftRef(slash));
        const int denominator = fractionPart(s.midRef(slash + 1));
        if (numerator == 0 || denominator == 0)
            throw ParseError("Invalid fraction found: " + s, symbol.pos);
        symbol.floatValue = double(numerator) / double(denominator);
        return;
    }
    bool ok = false;
    const int integer = s.toInt(&ok, 10);
    if (ok) {
        symbol.intValue = integer;
        symbol.isInteger = true;
        return;
    }
    const double real = s.toDouble(&ok);
    if (!ok)
        throw ParseError("Invalid symbol found: " + s, symbol.pos);
    symbol.floatValue = real;
}

Symbol::SymbolType punctuationType(const QString& lower)
{
    static const QHash<QString, Symbol::SymbolType> table = {
        {"rule", Symbol::Rule},          {"{", Symbol::LeftBracket}, {">", Symbol::MoreThan},
        {"}", Symbol::RightBracket},     {"*", Symbol::Multiply},    {"set", Symbol::Set},
    };
    return table.value(lower, Symbol::Undefined);
}

Symbol classify(const RawSymbol& raw)
{
    Symbol symbol;
    symbol.pos = raw.pos;
    const QString lower = raw.text.toLower();
    symbol.type = punctuationType(lower);
    if (symbol.type != Symbol::Undefined) {
        symbol.text = raw.text;
    } else if (startsNumber(raw.text)) {
        symbol.type = Symbol::Number;
        symbol.text = raw.text;
        readNumber(symbol);
    } else {
        const auto keyword = keywords().constFind(lower);
        symbol.type = keyword == keywords().constEnd() ? Symbol::UserString : Symbol::Operator;
        symbol.text = symbol.type == Symbol::Operator ? *keyword : lower;
    }
    return symbol;
}

} // namespace

Tokenizer::Tokenizer(QString input)
{
    // The whole text is cut first, so an unclosed '[' anywhere is reported
    // before a bad number in front of it.
    const QVector<RawSymbol> raw = Scanner(std::move(input)).run();
    symbols.reserve(raw.size());
    for (const RawSymbol& r : raw)
        symbols.append(classify(r));
}

Symbol Tokenizer::getSymbol()
{
    if (current < symbols.size())
        ++current;
    if (current < symbols.size())
        return symbols[current];
    Symbol end;
    end.text = QStringLiteral("#END#");
    end.type = Symbol::End;
    return end;
}

} // namespace Parser
} // namespace Ramifex
