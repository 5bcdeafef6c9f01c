/*
 * Runs short scripts through the preprocessor and compares exactly what comes out: the text, the
 * slider parameters it collected and the messages it logged. Two of the tests are table-driven: a
 * method ending in _data fills the rows, and Qt Test runs the method of the same name once per
 * row. Each test creates its CapturingLogger before processing anything, so an unexpected message
 * fails it just as a missing one does.
 */
#include "Ramifex/Parser/FloatParameter.h"
#include "Ramifex/Parser/IntParameter.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "VelmoraCore/Math/RandomNumberGenerator.h"
#include "support/CapturingLogger.h"

#include <QtTest>

using Ramifex::Parser::FloatParameter;
using Ramifex::Parser::GuiParameter;
using Ramifex::Parser::IntParameter;
using Ramifex::Parser::Preprocessor;
using RamifexTest::CapturingLogger;

namespace {

const QString tooMany = "More than 100 recursive preprocessor substitutions... breaking.";

// Flattens a parameter to "type name from to default" so that whole lists can be compared as
// strings. A null pointer fails both casts and also gives "unknown".
QString describe(GuiParameter* parameter)
{
    if (auto* f = dynamic_cast<FloatParameter*>(parameter))
        return QString("float %1 %2 %3 %4").arg(f->getName()).arg(f->getFrom()).arg(f->getTo()).arg(f->getDefaultValue());
    if (auto* i = dynamic_cast<IntParameter*>(parameter))
        return QString("int %1 %2 %3 %4").arg(i->getName()).arg(i->getFrom()).arg(i->getTo()).arg(i->getDefaultValue());
    return "unknown";
}

// Each call uses a new preprocessor, so no define carries over from one script to the next. The
// seed matters only to scripts with random terms.
QString run(const QString& input, int seed = 0)
{
    Preprocessor preprocessor;
    return preprocessor.process(input, seed);
}

} // namespace

class TestPreprocessor : public QObject {
    Q_OBJECT

private slots:
    void processesLines_data();
    void processesLines();
    void readsSliders_data();
    void readsSliders();
    void boundsMutuallyGrowingDefines();
    void drawsRandomTermsFromTheSeed();
};

void TestPreprocessor::processesLines_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("define acts on later lines only")
        << "s size\n#define size 2\ns size" << "s size\r\n#define size 2\r\ns 2" << QStringList();
    // Substitution repeats on a line until nothing applies: a becomes b, then b becomes c.
    QTest::newRow("value naming another define is expanded")
        << "#define a b\n#define b c\na" << "#define a b\r\n#define b c\r\nc" << QStringList();
    // The second define comes out as written although a already stands for 1: command lines are
    // not substituted themselves.
    QTest::newRow("later define replaces earlier")
        << "#define a 1\n#define a 2\na" << "#define a 1\r\n#define a 2\r\n2" << QStringList();
    QTest::newRow("names are not whole words") << "#define ab X\nabc ab" << "#define ab X\r\nXc X" << QStringList();
    QTest::newRow("names are case-sensitive") << "#define ab X\nAB" << "#define ab X\r\nAB" << QStringList();
    // The space after x is what makes this a define with an empty value; without it the command is
    // not understood. Both spaces around the deleted name stay.
    QTest::newRow("empty value deletes the name") << "#define x \na x b" << "#define x \r\na  b" << QStringList();
    QTest::newRow("recursive define is skipped")
        << "#define x x2\nx" << "#define x x2\r\nx"
        << QStringList{"#define command is recursive - skipped: x -> x2"};
    QTest::newRow("define without value is not understood")
        << "#define x\nx" << "#define x\r\nx" << QStringList{"Could not understand preprocessor command: #define x"};
    QTest::newRow("other commands are not understood, nor substituted")
        << "#define a 1\n#a" << "#define a 1\r\n#a" << QStringList{"Could not understand preprocessor command: #a"};
    // The line flips between a and b, so the result shows the count: an odd number of
    // replacements, 101, ends on b, while 100 would end on a.
    QTest::newRow("cycle stops after 101 replacements")
        << "#define a b\n#define b a\na" << "#define a b\r\n#define b a\r\nb" << QStringList{tooMany};
    QTest::newRow("every line end becomes CR LF")
        << "a\rb\nc\r\nd\r\n" << "a\r\nb\r\nc\r\nd\r\n" << QStringList();
    QTest::newRow("empty lines are kept") << "\n\na" << "\r\n\r\na" << QStringList();
    QTest::newRow("empty input") << "" << "" << QStringList();
}

void TestPreprocessor::processesLines()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QStringList, log);

    CapturingLogger logger;
    QCOMPARE(run(input), output);
    QCOMPARE(logger.texts(), log);
}

void TestPreprocessor::readsSliders_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("float slider")
        << "#define size 1 (float:0.5-2)" << QStringList{"float size 0.5 2 1"} << QStringList();
    // "INT" is logged for an int slider before its numbers are checked, so the rows with a bad int
    // bound or default expect it too.
    QTest::newRow("int slider")
        << "#define n 3 (int:1-10)" << QStringList{"int n 1 10 3"} << QStringList{"INT"};
    // A reversed range would pin the slider to one end.
    QTest::newRow("reversed int range is swapped")
        << "#define n 5 (int:10-0)" << QStringList{"int n 0 10 5"}
        << QStringList{"INT", "Reversed interval in #define gui command, bounds swapped: 10-0"};
    QTest::newRow("reversed float range is swapped")
        << "#define x 5 (float:10-0)" << QStringList{"float x 0 10 5"}
        << QStringList{"Reversed interval in #define gui command, bounds swapped: 10-0"};
    QTest::newRow("empty float range is kept") << "#define x 2 (float:2-2)" << QStringList{"float x 2 2 2"}
                                               << QStringList();
    QTest::newRow("sliders in line order")
        << "#define b 1 (float:0-2)\r\n#define a 2 (int:0-5)" << QStringList{"float b 0 2 1", "int a 0 5 2"}
        << QStringList{"INT"};
    // The minus sign separates the bounds, so this gets the message for an unrecognised form, not
    // the one for a bad number.
    QTest::newRow("a minus sign cannot start a bound")
        << "#define x 0 (float:-1-1)" << QStringList()
        << QStringList{"Could not understand #define gui command: -1-1"};
    QTest::newRow("float bound not a number")
        << "#define x 0 (float:a-2)" << QStringList()
        << QStringList{"Could not parse float interval in #define gui command: a-2"};
    // The number reader takes these words, but no slider can use them.
    QTest::newRow("float bounds nan and inf")
        << "#define EE 1 (float:nan-inf)" << QStringList()
        << QStringList{"Could not parse float interval in #define gui command: nan-inf"};
    QTest::newRow("float upper bound inf")
        << "#define EE 1 (float:0-inf)" << QStringList()
        << QStringList{"Could not parse float interval in #define gui command: 0-inf"};
    QTest::newRow("float default nan")
        << "#define EE nan (float:0-1)" << QStringList()
        << QStringList{"Could not parse default argument in #define gui command: nan"};
    QTest::newRow("int bound not an integer")
        << "#define x 2 (int:1.5-3)" << QStringList()
        << QStringList{"INT", "Could not parse int interval in #define gui command: 1.5-3"};
    QTest::newRow("int default not an integer")
        << "#define n x (int:1-5)" << QStringList()
        << QStringList{"INT", "Could not parse default argument in #define gui command: x"};
    QTest::newRow("float default not a number")
        << "#define k one (float:1-5)" << QStringList()
        << QStringList{"Could not parse default argument in #define gui command: one"};
    // The recursion check sees the value without its range, hence "s -> s1" in the message, and no
    // slider is made.
    QTest::newRow("recursive slider")
        << "#define s s1 (float:0-1)" << QStringList()
        << QStringList{"#define command is recursive - skipped: s -> s1"};
}

// The appended line uses the names size and n from the first rows, so a slider wrongly treated as
// a define would change it. It is joined with CR LF because the output uses that line end, which
// lets input and output be compared directly.
void TestPreprocessor::readsSliders()
{
    QFETCH(QString, input);
    QFETCH(QStringList, parameters);
    QFETCH(QStringList, log);

    CapturingLogger logger;
    Preprocessor preprocessor;
    // A slider is no define: the variable editor substitutes its value.
    const QString text = preprocessor.process(input + "\r\nbox size n", 0);
    QCOMPARE(text, input + "\r\nbox size n");
    QStringList found;
    for (GuiParameter* parameter : preprocessor.getParameters())
        found << describe(parameter);
    QCOMPARE(found, parameters);
    QCOMPARE(logger.texts(), log);
}

void TestPreprocessor::boundsMutuallyGrowingDefines()
{
    // Each substitution doubles the line; unchecked, 100 of them would not
    // fit in any memory.
    CapturingLogger logger;
    const QString text = run("#define p q q\n#define q p\nbox p\nbox", 0);
    const QStringList lines = text.split("\r\n");
    QCOMPARE(lines.size(), 4);
    // After k doublings "box p" has 2^(k+1) + 3 characters. The two limits therefore accept 17
    // doublings (262147) or 18 (524291), but not 19 (1048579).
    QVERIFY(lines[2].size() <= 1 << 20);
    QVERIFY(lines[2].size() > 1 << 18);
    QVERIFY(lines[2].startsWith("box "));
    // Giving up on one line does not stop the lines after it from being processed.
    QCOMPARE(lines[3], QString("box"));
    QCOMPARE(logger.texts(), QStringList{tooMany});
}

void TestPreprocessor::drawsRandomTermsFromTheSeed()
{
    CapturingLogger logger;
    // Equal terms on one line share a single draw and a single message, while the same term on the
    // next line draws again. A capital letter or a space inside the brackets leaves the term as it
    // is.
    const QString script = "a random[0,10] random[0,10]\nb random[0,10]\nc random[2,2] Random[0,1] random[0, 1]";
    const QStringList lines = run(script, 7).split("\r\n");

    // A second generator with the same seed predicts the draws, so the calls below must follow the
    // order of the script's lines. Values have six significant digits: a draw of 0.1234567 would
    // give 1.23457.
    VelmoraCore::Math::RandomNumberGenerator stream;
    stream.setSeed(7);
    const QString first = QString::number(10 * stream.getDouble(), 'g', 6);
    const QString second = QString::number(10 * stream.getDouble(), 'g', 6);
    QCOMPARE(lines, (QStringList{"a " + first + " " + first, "b " + second, "c 2 Random[0,1] random[0, 1]"}));
    QCOMPARE(logger.texts(), (QStringList{"Random number: random[0,10] -> " + first + " ",
                                          "Random number: random[0,10] -> " + second + " ",
                                          "Random number: random[2,2] -> 2 "}));
    QCOMPARE(run(script, 7), lines.join("\r\n"));
    QVERIFY(run(script, 8) != lines.join("\r\n"));
}

QTEST_GUILESS_MAIN(TestPreprocessor)
#include "tst_preprocessor.moc"
