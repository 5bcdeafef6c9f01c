/*
 * Runs ArgumentReader over separated texts and checks the values read, the warnings logged and the
 * sentence that refuses a whole text. A table feeds one test, which turns each letter of `kinds`
 * into a read on a single reader and compares the results as strings, while a CapturingLogger
 * collects the messages. Reads take the values from left to right, so the order of the letters
 * matters. A second test covers chained calls.
 */
#include <QtTest>

#include "VelmoraCore/Misc/ArgumentReader.h"
#include "support/CapturingLogger.h"

using VelmoraCore::Misc::ArgumentReader;
using RamifexTest::CapturingLogger;

class TestArgumentReader : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void readsChainOnOneReader();
};

// `kinds` names one read per letter: i int, d double, f float, b bool. Every
// output starts at -1 (false for bools), so an untouched output shows.
void TestArgumentReader::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("warnings");
    // What a refusal of the whole text says: the first value that failed,
    // or, when all read, that it was out of range.
    QTest::addColumn<QString>("refusal");

    // The fourth read goes past the end. It logs two warnings, one for the missing value and one
    // for the empty text that is no number, and it sets the output to 0 instead of leaving -1.
    QTest::newRow("three doubles, then one too many")
        << "0.2,0.5,0.9" << QChar(',') << "dddd" << QStringList{"0.2", "0.5", "0.9", "0"}
        << QStringList{"Expected argument number 4 for 0.2,0.5,0.9",
                       "Expected argument number 4 to be an double. Found: "}
        << "value 4 is missing";
    // The whole value has to be a number: the leading 12 is not used, and the output becomes 0.
    QTest::newRow("integer with letters") << "12x" << QChar(',') << "i" << QStringList{"0"}
        << QStringList{"Expected argument number 1 to be an integer. Found: 12x"}
        << "12x is not an integer";
    // An empty value keeps its place, so the third read still gets 3. Values are numbered from 1
    // in the messages.
    QTest::newRow("empty middle value") << "1,,3" << QChar(',') << "iii" << QStringList{"1", "0", "3"}
        << QStringList{"Expected argument number 2 for 1,,3",
                       "Expected argument number 2 to be an integer. Found: "}
        << "value 2 is missing";
    QTest::newRow("booleans in any case") << "TRUE;False;true" << QChar(';') << "bbb"
        << QStringList{"true", "false", "true"} << QStringList{} << "out of range";
    QTest::newRow("boolean not a word leaves output") << "1,yes" << QChar(',') << "ib"
        << QStringList{"1", "false"}
        << QStringList{"Expected argument number 2 to be either true or false. Found: yes"}
        << "yes is not true or false";
    // Case is ignored when matching the words, yet the messages quote the value as it was written.
    QTest::newRow("boolean warning keeps the written case") << "Yes" << QChar(',') << "b"
        << QStringList{"false"}
        << QStringList{"Expected argument number 1 to be either true or false. Found: Yes"}
        << "Yes is not true or false";
    QTest::newRow("floats with another separator") << "1.5 x" << QChar(' ') << "ff"
        << QStringList{"1.5", "0"} << QStringList{"Expected argument number 2 to be an float. Found: x"}
        << "x is not a number";
    // The unread 5 and 6 cause no warning, and the reader still counts as fully read. A refusal
    // can then blame nothing but the range.
    QTest::newRow("values after the last read are ignored") << "4,5,6" << QChar(',') << "i"
        << QStringList{"4"} << QStringList{} << "out of range";
    // Empty text behaves like a single missing value, with the same two warnings as a read past
    // the end.
    QTest::newRow("empty text") << "" << QChar(',') << "d" << QStringList{"0"}
        << QStringList{"Expected argument number 1 for ",
                       "Expected argument number 1 to be an double. Found: "}
        << "value 1 is missing";
}

void TestArgumentReader::reads()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, kinds);
    QFETCH(QStringList, values);
    QFETCH(QStringList, warnings);
    QFETCH(QString, refusal);

    CapturingLogger capture;
    ArgumentReader reader(text, separator);
    QStringList got;
    // Each letter makes one read on the same reader, so position n in `kinds` meets value n of the
    // text.
    for (QChar kind : kinds) {
        if (kind == 'i') {
            int v = -1;
            reader.readInt(v);
            got << QString::number(v);
        } else if (kind == 'd') {
            double v = -1;
            reader.readDouble(v);
            // Prints up to six significant digits, so 0.2 comes out as "0.2" and can be compared
            // with the table as text.
            got << QString::number(v);
        } else if (kind == 'f') {
            float v = -1;
            reader.readFloat(v);
            got << QString::number(v);
        } else {
            bool v = false;
            reader.readBool(v);
            got << (v ? "true" : "false");
        }
    }
    QCOMPARE(got, values);
    QCOMPARE(capture.warnings(), warnings);
    // Equal counts show that nothing was logged at a level other than warning.
    QCOMPARE(capture.messages().size(), warnings.size());
    // Every warned value counts as not read, so a caller can keep what it had.
    QCOMPARE(reader.allRead(), warnings.isEmpty());
    // Called after the checks above because it logs a warning of its own. Rows without any failed
    // value go through it too, which covers the "out of range" wording.
    reader.warnRefused("key", text, "kept");
    // For the text 12x this expects "Ignoring key 12x: 12x is not an integer. Keeping kept."
    QCOMPARE(capture.warnings().last(), QString("Ignoring key %1: %2. Keeping kept.").arg(text, refusal));
}

void TestArgumentReader::readsChainOnOneReader()
{
    CapturingLogger capture;
    double r = 0, g = 0, b = 0;
    ArgumentReader reader("0.25,0.5,1", ',');
    ArgumentReader& last = reader.readDouble(r).readDouble(g).readDouble(b);
    // The addresses must match: every read hands back the reader it was called on, so the position
    // moves on through 0.25, 0.5 and 1.
    QCOMPARE(&last, &reader);
    QCOMPARE(r, 0.25);
    QCOMPARE(g, 0.5);
    QCOMPARE(b, 1.0);
    QVERIFY(capture.messages().isEmpty());
}

QTEST_MAIN(TestArgumentReader)
#include "tst_argumentreader.moc"
