/*
 * Feeds short texts to the tokenizer and checks the symbols it hands out, or the error it raises
 * instead. An accepted text is drained by symbolsOf until the End symbol, and describe turns each
 * symbol into one line, so a single list comparison covers type, text, value and position.
 * Rejected texts go through a second table that pins the message and position of the ParseError.
 * The reported positions follow rules of their own and are not plain indexes into the text, so
 * expected numbers have to be worked out, not just counted.
 */
#include "Ramifex/Parser/ParseError.h"
#include "Ramifex/Parser/Tokenizer.h"

#include <QtTest>

using Ramifex::Parser::ParseError;
using Ramifex::Parser::Symbol;
using Ramifex::Parser::Tokenizer;

namespace {

// Indexes the table with the enum's value, so the names must stand in the order in which
// SymbolType declares its values, with one entry for each. A type added in the middle of the enum
// shifts the names after it.
QString typeName(Symbol::SymbolType type)
{
    static const char* const names[] = {"Undefined", "LeftBracket", "RightBracket", "MoreThan",
                                        "End",       "Number",      "Multiply",     "UserString",
                                        "Rule",      "Set",         "Operator"};
    return names[type];
}

// "type text @pos", numbers with "=value" and "i" for integers.
QString describe(const Symbol& s)
{
    QString text = typeName(s.type) + " " + s.text;
    // The default float format drops trailing zeros, so -2.5e1 prints as =-25; only the missing i
    // tells it from an integer.
    if (s.type == Symbol::Number)
        text += s.isInteger ? QString(" =%1i").arg(s.intValue) : QString(" =%1").arg(s.floatValue);
    return text + QString(" @%1").arg(s.pos);
}

// Leaves End out of the list, so a text without symbols gives an empty one. A ParseError from the
// constructor passes through to the caller.
QStringList symbolsOf(const QString& input)
{
    Tokenizer tokenizer(input);
    QStringList found;
    for (Symbol s = tokenizer.getSymbol(); s.type != Symbol::End; s = tokenizer.getSymbol())
        found << describe(s);
    return found;
}

} // namespace

class TestTokenizer : public QObject {
    Q_OBJECT

private slots:
    void cutsAndClassifies_data();
    void cutsAndClassifies();
    void rejectsBadSymbols_data();
    void rejectsBadSymbols();
    void keepsReturningTheEnd();
};

void TestTokenizer::cutsAndClassifies_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("symbols");

    QTest::newRow("empty") << "" << QStringList();
    // A word after the first is reported one below its index: Foo starts at 5 and gets 4. A
    // bracket gets its own index, here 9.
    QTest::newRow("names are lower-cased, rule keeps its case")
        << "RULE Foo {" << QStringList{"Rule RULE @0", "UserString foo @4", "LeftBracket { @9"};
    QTest::newRow("short forms expand")
        << "md 5 w 2 H b a C" << QStringList{"Operator maxdepth @0", "Number 5 =5i @2", "Operator weight @4",
                                             "Number 2 =2i @6",      "Operator hue @8",  "Operator brightness @10",
                                             "Operator alpha @12",   "Operator color @14"};
    QTest::newRow("keywords without short form keep their text")
        << "RX s V fx Matrix reflect" << QStringList{"Operator rx @0", "Operator s @2", "Operator v @4",
                                                     "Operator fx @6", "Operator matrix @9", "Operator reflect @16"};
    // The multiply and more-than signs count as words for the position, so > at index 6 is given
    // as 5, while } at 8 stays 8.
    QTest::newRow("punctuation")
        << "3 * { > } Set" << QStringList{"Number 3 =3i @0", "Multiply * @1", "LeftBracket { @4",
                                          "MoreThan > @5", "RightBracket } @8", "Set Set @9"};
    QTest::newRow("braces cut words") << "rule{box}" << QStringList{"Rule rule @0", "LeftBracket { @4",
                                                                     "UserString box @4", "RightBracket } @8"};
    QTest::newRow("numbers")
        << "1/4 -2.5e1 -7 +3 -1/2" << QStringList{"Number 1/4 =0.25 @0", "Number -2.5e1 =-25 @3", "Number -7 =-7i @10",
                                                  "Number +3 =3i @13", "Number -1/2 =-0.5 @16"};
    QTest::newRow("operators inside a word are ordinary characters")
        << "a>b x*y a#b" << QStringList{"UserString a>b @0", "UserString x*y @3", "UserString a#b @7"};
    QTest::newRow("tabs join words") << "p\tq r" << QStringList{"UserString pq @0", "UserString r @3"};
    // Carriage returns are left out of the count: sphere starts at index 11, and taking off one
    // for the CR and one for the word rule gives 9.
    QTest::newRow("line comment ends at CR")
        << "box//note\r\nsphere" << QStringList{"UserString box @-1", "UserString sphere @9"};
    QTest::newRow("block comment spans lines")
        << "p /* x\r\n y */ q" << QStringList{"UserString p @0", "UserString q @12"};
    QTest::newRow("block comment opened inside a line comment runs past the line")
        << "p // x /* y\r\nq */ r" << QStringList{"UserString p @0", "UserString r @16"};
    QTest::newRow("line comment inside a block comment drops the rest of the line")
        << "p /* // */ q\r\nr" << QStringList{"UserString p @0", "UserString r @12"};
    QTest::newRow("line-start hash is a comment")
        << "#define x 1\r\nbox" << QStringList{"UserString box @11"};
    QTest::newRow("a line holding only a hash ends at its own line break")
        << "#\r\nbox" << QStringList{"UserString box @1"};
    QTest::newRow("bracketed text keeps its spaces")
        << "p triangle[0,0,0; 1,0,0; 0,1,0] q"
        << QStringList{"UserString p @0", "UserString triangle[0,0,0; 1,0,0; 0,1,0] @1", "UserString q @31"};
    // Inside brackets the carriage return does count: d starts at index 13 and is given as 12, not
    // 11.
    QTest::newRow("bracketed text keeps comment markers and line breaks")
        << "t[a // b\r\nc] d" << QStringList{"UserString t[a // b\r\nc] @0", "UserString d @12"};
    QTest::newRow("positions skip carriage returns")
        << "x 1 box" << QStringList{"Operator x @0", "Number 1 =1i @1", "UserString box @3"};
    QTest::newRow("a word closed by CR counts it")
        << "x\r\ny z" << QStringList{"Operator x @-1", "Operator y @1", "Operator z @3"};
}

void TestTokenizer::cutsAndClassifies()
{
    QFETCH(QString, input);
    QFETCH(QStringList, symbols);
    QCOMPARE(symbolsOf(input), symbols);
}

void TestTokenizer::rejectsBadSymbols_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("position");

    QTest::newRow("zero numerator") << "box 0/4" << "Invalid fraction found: 0/4" << 3;
    QTest::newRow("zero denominator") << "4/0" << "Invalid fraction found: 4/0" << 0;
    QTest::newRow("unreadable denominator") << "4/x" << "Invalid fraction found: 4/x" << 0;
    QTest::newRow("two slashes") << "1/2/3" << "Invalid symbol found: 1/2/3" << 0;
    // Only the brace cuts here, so 3* arrives as one word and is rejected as a whole.
    QTest::newRow("number glued to an operator") << "3*{" << "Invalid symbol found: 3*" << 0;
    QTest::newRow("sign alone") << "x +" << "Invalid symbol found: +" << 1;
    QTest::newRow("number with brackets") << "3[a b]" << "Invalid symbol found: 3[a b]" << 0;
    // The bracket is at index 5 and gets 4: one below, with the carriage return counted, unlike a
    // word's position.
    QTest::newRow("unclosed bracket counts carriage returns")
        << "a\r\nb [1,2" << "No matching ']' found for '['" << 4;
    // The character scan runs over the whole text before any number is read.
    QTest::newRow("unclosed bracket before an earlier bad number")
        << "1/0 [" << "No matching ']' found for '['" << 3;
}

void TestTokenizer::rejectsBadSymbols()
{
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(int, position);
    try {
        // The constructor alone must throw, before getSymbol is called. QFAIL leaves the function,
        // so reaching it ends the test as failed.
        Tokenizer tokenizer(input);
        QFAIL("no error");
    } catch (const ParseError& error) {
        QCOMPARE(error.getMessage(), message);
        QCOMPARE(error.getPosition(), position);
    }
}

void TestTokenizer::keepsReturningTheEnd()
{
    Tokenizer tokenizer("box");
    QCOMPARE(tokenizer.getSymbol().text, QString("box"));
    // Reads past the end several times: End must stay the answer, with cleared number fields, so a
    // caller may look ahead without counting symbols.
    for (int i = 0; i < 3; ++i) {
        const Symbol end = tokenizer.getSymbol();
        QCOMPARE(describe(end), QString("End #END# @-1"));
        QCOMPARE(end.floatValue, 0.0);
        QCOMPARE(end.intValue, 0);
        QVERIFY(!end.isInteger);
    }
}

QTEST_GUILESS_MAIN(TestTokenizer)
#include "tst_tokenizer.moc"
