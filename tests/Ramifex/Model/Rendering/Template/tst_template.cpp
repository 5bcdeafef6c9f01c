/*
 * Checks how Template reads XML from a string or a file: the values and warnings it yields, the
 * text it writes back, the encodings it accepts, the sizes and depths it refuses, and how failures
 * are reported. Helpers in the unnamed namespace build documents and expected messages, the _data
 * slots turn them into rows, and the matching slots run once per row. The tests that use a file
 * put it in a temporary folder of their own and hand it over unopened. After a refusal,
 * verifyUntouched confirms that the template still holds nothing.
 */
#include <QtTest>

#include "Ramifex/Model/Rendering/Template.h"
#include "Ramifex/Model/Rendering/XmlDocumentLimits.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "support/CapturingLogger.h"
#include "support/EndingPipe.h"

#include <QTextCodec>
#include <QThread>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>


using Ramifex::Model::Rendering::Template;
using Ramifex::Model::Rendering::XmlDocumentLimits;
using RamifexTest::CapturingLogger;
using RamifexTest::EndingPipe;
using VelmoraCore::Exceptions::Exception;

// Must stand at global scope and ahead of its use: the column of failures in
// reportsAFailureBeneathTheReader_data stores this type in a QVariant, and QFETCH takes it out
// again.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// The primitive map as "key=text" lines, so a table row can spell it out.
QStringList entries(const Template& t)
{
    QStringList lines;
    // A named local gives cbegin and cend the same map to walk. QMap iterates in key order, so
    // rows must list their expected lines sorted by key, not in document order.
    const QMap<QString, QString> primitives = t.getPrimitives();
    for (auto it = primitives.cbegin(); it != primitives.cend(); ++it)
        lines << it.key() + "=" + it.value();
    return lines;
}

// QVERIFY returns from this helper alone: a failed open marks the test as failed, but the caller
// runs on. The file is opened without the Text flag, so bytes reach the disk unchanged, which the
// encoding rows need; the destructor closes it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A template that was never read has an empty name and extension. The defaults "NONAME" and
// "Unknown file type (*.txt)" appear after a successful read, so finding them here would show that
// a failed read had begun to fill the template.
void verifyUntouched(const Template& t)
{
    QVERIFY(t.getPrimitives().isEmpty());
    QVERIFY(t.getName().isEmpty());
    QVERIFY(t.getDefaultExtension().isEmpty());
    QVERIFY(t.getRunAfter().isEmpty());
    QVERIFY(t.getDescription().isEmpty());
    QVERIFY(t.getFullText().isEmpty());
}

// `levels` elements, the root included, one start tag per line.
QByteArray nested(int levels)
{
    return "<t>\n" + QByteArray("<a>\n").repeated(levels - 1) + "x" + QByteArray("</a>").repeated(levels - 1)
           + "</t>";
}

QByteArray doctype(const QByteArray& declarations)
{
    return "<!DOCTYPE t [" + declarations + "]>\n";
}

// A primitive whose text is `reference` written `times` times.
QByteArray primitiveOf(const QByteArray& reference, int times)
{
    // The name is fixed to "begin" because boundsTheDocument looks up that key to check an
    // accepted document.
    return "<t><primitive name='begin'>" + reference.repeated(times) + "</primitive></t>";
}

// An entity value. Small will do: the refusal must come at its declaration,
// before any use of it is expanded, not once the expansion has grown large.
const QByteArray largeValue = QByteArray(1000, 'x');

QString refusedEntity(const QString& name)
{
    return QString("the entity '%1' is declared, and a template may not declare entities").arg(name);
}

QString refusedParameterEntity(const QString& name)
{
    return QString("the parameter entity '%1' is declared, and a template may not declare entities").arg(name);
}

// `text` in the encoding `codec`, with no byte-order mark.
QByteArray encoded(const char* codec, const QString& text)
{
    // IgnoreHeader stops the UTF-16 codecs from writing a byte-order mark of their own. Rows that
    // want a mark put its bytes in front by hand.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &state);
}

// Written by hand: the UTF-32 codec pads its output beyond U+FFFF.
QByteArray utf32le(const QString& text)
{
    // toUcs4 joins surrogate pairs into one value, and the inner loop writes it lowest byte first:
    // U+1F600 becomes 00 F6 01 00.
    QByteArray bytes;
    for (uint value : text.toUcs4())
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((value >> shift) & 0xff);
    return bytes;
}

// A document behind an XML declaration padded past the first kilobyte,
// which a reader that decodes a kilobyte at first cannot see to its end.
QByteArray paddedDeclaration(const QByteArray& encoding)
{
    // The text before the spaces takes 19 bytes and "encoding=" with its quote takes 10, so the
    // encoding name starts at offset 19 + 1100 + 10 = 1129, past the first 1024 bytes.
    return "<?xml version=\"1.0\"" + QByteArray(1100, ' ') + "encoding=\"" + encoding + "\"?>";
}

// The same, written in ASCII whatever the declaration names, and sized to
// whole units of every wide encoding.
QByteArray paddedInAscii(const QByteArray& encoding, const QByteArray& document)
{
    QByteArray text = paddedDeclaration(encoding) + document;
    // Without whole units a refusal could come from a cut-off last character and not from the
    // mismatch under test. At most three line breaks are added, after the root element, where XML
    // allows white space.
    while (text.size() % 4 != 0)
        text += '\n';
    return text;
}

// `count` copies of `unit`, numbered where it holds "#".
QByteArray numbered(const QByteArray& unit, int count)
{
    // replace works in place, hence the fresh copy of `unit` per round. numbered(" a#=''", 2)
    // gives " a0='' a1=''".
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray(unit).replace('#', QByteArray::number(i));
    return text;
}

// How many copies of `unit` make a document of `head`, the copies and
// `tail` larger than a template may be.
int copiesPastTheSize(const QByteArray& head, const QByteArray& unit, const QByteArray& tail)
{
    // The division rounds down, so one extra copy already passes the limit and the second leaves a
    // margin. With a limit of 100, head and tail of 2 each and a unit of 10, 96 / 10 + 2 = 11
    // copies make 114. Putting numbers in for "#" never shortens a copy, so the result still
    // exceeds the limit.
    return (XmlDocumentLimits::maximumSize - head.size() - tail.size()) / unit.size() + 2;
}

QString tooLarge(const char* unit)
{
    // `unit` is "bytes" for a file, which is measured before decoding, and "characters" for a
    // typed text.
    return QString("it holds more than %1 %2, the most a template may hold")
        .arg(XmlDocumentLimits::maximumSize)
        .arg(unit);
}

const QString tooCostly = "its texts and attribute values hold too many characters to escape for their length "
                          "(a CDATA section keeps a long text as it is)";

// A file whose reading fails beneath the XML reader, as one too large for
// the memory left does.
class FailingFile : public QFile {
public:
    // The file at `path` must exist, since opening is left to QFile; the failure strikes at the
    // first read of its data.
    FailingFile(const QString& path, std::function<void()> failure) : QFile(path), failure(std::move(failure)) {}

protected:
    // QIODevice fetches its data through this virtual, so an exception thrown by `failure` rises
    // through the code that is reading. Should `failure` return normally, -1 reports an ordinary
    // read error.
    qint64 readData(char*, qint64) override
    {
        failure();
        return -1;
    }

private:
    std::function<void()> failure;
};

} // namespace

// Qt Test pairs slots by name: it calls readsText_data once to fill the table, then readsText for
// each row. Renaming one of a pair without the other separates the test from its rows.
class TestTemplate : public QObject {
    Q_OBJECT
private slots:
    void readsText_data();
    void readsText();
    void keepsTheDocumentAsFullText();
    void readsFile();
    void failsOnBrokenInput_data();
    void failsOnBrokenInput();
    void decodesTheFile_data();
    void decodesTheFile();
    void boundsTheDocument_data();
    void boundsTheDocument();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void readsTheDeepestNestingOnASmallStack();
    void reportsAFailureBeneathTheReader_data();
    void reportsAFailureBeneathTheReader();
    void copiesAreIndependent();
};

void TestTemplate::readsText_data()
{
    // Values are streamed into a row in the order of these columns, and their types must match
    // exactly; this is why the lists are spelled QStringList{} even when empty.
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("runAfter");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("primitives");
    QTest::addColumn<QStringList>("warnings");

    // The name and extension stand for attributes that are absent, whereas an attribute that is
    // present but empty yields an empty string, as the third row shows.
    const QString noName = "NONAME";
    const QString noExtension = "Unknown file type (*.txt)";
    const QString deprecated = "Element-name 'substitution' is a deprecated name. Please rename to 'primitive'.";
    const QString nameless = "Primitive without name attribute found!";
    const QString unexpected = "Expected 'primitive' or 'description' element, found: ";

    QTest::newRow("bare root") << "<template/>" << noName << noExtension << "" << "" << QStringList{}
                               << QStringList{};
    QTest::newRow("root attributes, any root tag")
        << "<scene name=\"Sun\" defaultExtension=\"Sunflow scene (*.sc)\" runAfter=\"sunflow $FILE\" other=\"x\"/>"
        << "Sun" << "Sunflow scene (*.sc)" << "sunflow $FILE" << "" << QStringList{} << QStringList{};
    QTest::newRow("empty attributes are not absent")
        << "<t name=\"\" defaultExtension=\"\" runAfter=\"\"/>" << "" << "" << "" << "" << QStringList{}
        << QStringList{};
    // The key is the name alone, or name and type joined by "::". Expected entries are in the
    // map's order, so "box::blue" precedes "box::red" although it comes later in the document.
    QTest::newRow("primitives with and without type, sorted keys")
        << "<t><primitive name=\"sphere\">S</primitive><primitive name=\"box\" type=\"red\">R</primitive>"
           "<primitive name=\"box\" type=\"blue\">B</primitive><primitive name=\"begin\">go</primitive></t>"
        << noName << noExtension << "" << ""
        << QStringList{"begin=go", "box::blue=B", "box::red=R", "sphere=S"} << QStringList{};
    QTest::newRow("the later of two equal keys wins")
        << "<t><primitive name=\"box\">first</primitive><primitive name=\"box\">second</primitive></t>"
        << noName << noExtension << "" << "" << QStringList{"box=second"} << QStringList{};
    // What counts is whether the type attribute is there, not whether it has text: type="" gives
    // "box::", a different key from "box".
    QTest::newRow("empty type keeps the separator")
        << "<t><primitive name=\"box\" type=\"\">x</primitive></t>" << noName << noExtension << "" << ""
        << QStringList{"box::=x"} << QStringList{};
    QTest::newRow("substitution is read as primitive, after a warning")
        << "<t><substitution name=\"dot\" type=\"a\">D</substitution></t>" << noName << noExtension << "" << ""
        << QStringList{"dot::a=D"} << QStringList{deprecated};
    // The substitution gives the deprecation warning and then the one for the missing name; the
    // nameless primitive adds the third. Neither leaves an entry.
    QTest::newRow("nameless substitution warns twice and is skipped")
        << "<t><substitution type=\"a\">D</substitution><primitive>P</primitive></t>" << noName << noExtension
        << "" << "" << QStringList{} << QStringList{deprecated, nameless, nameless};
    QTest::newRow("CDATA holds markup unescaped")
        << "<t><primitive name=\"begin\"><![CDATA[<a & b>\n]]></primitive></t>" << noName << noExtension << ""
        << "" << QStringList{"begin=<a & b>\n"} << QStringList{};
    QTest::newRow("nested element text joins plain and CDATA text")
        << "<t><primitive name=\"box\">a<inner>b<deeper>c</deeper></inner><![CDATA[d]]>e</primitive></t>"
        << noName << noExtension << "" << "" << QStringList{"box=abcde"} << QStringList{};
    // The key stays with an empty text, so a primitive of blanks is still defined and differs from
    // one that is missing.
    QTest::newRow("white space alone is dropped")
        << "<t><primitive name=\"end\">  \n </primitive></t>" << noName << noExtension << "" << ""
        << QStringList{"end="} << QStringList{};
    // "Primitive" with a capital is not accepted as a primitive, and "begin" is a valid key but
    // not a valid tag. Both are skipped with a warning, while the comment, the processing
    // instruction and the loose text pass without one.
    QTest::newRow("comments and text between children are silent; tags are case-sensitive")
        << "<t><!-- note --><?pi x?>loose<Primitive name=\"box\">X</Primitive><begin/></t>" << noName
        << noExtension << "" << "" << QStringList{} << QStringList{unexpected + "Primitive", unexpected + "begin"};
    QTest::newRow("description, the later one wins")
        << "<t><description>old</description><description>Says <b>what</b> it does</description></t>"
        << noName << noExtension << "" << "Says what it does" << QStringList{} << QStringList{};
    // XML turns a literal carriage return and line feed into a single line feed, but leaves
    // characters written as references alone. The expected "\r\n" shows that no later step
    // normalises them.
    QTest::newRow("character references survive, carriage return included")
        << "<t><primitive name=\"begin\">a&#13;&#10;&lt;b&gt;</primitive></t>" << noName << noExtension << ""
        << "" << QStringList{"begin=a\r\n<b>"} << QStringList{};
}

void TestTemplate::readsText()
{
    QFETCH(QString, xml);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, runAfter);
    QFETCH(QString, description);
    QFETCH(QStringList, primitives);
    QFETCH(QStringList, warnings);

    CapturingLogger capture;
    Template t;
    t.read(xml);
    QCOMPARE(t.getName(), name);
    QCOMPARE(t.getDefaultExtension(), extension);
    QCOMPARE(t.getRunAfter(), runAfter);
    QCOMPARE(t.getDescription(), description);
    QCOMPARE(entries(t), primitives);
    QCOMPARE(capture.warnings(), warnings);
    // Comparing the total as well shows that nothing was logged at another level besides the
    // expected warnings.
    QCOMPARE(capture.messages().size(), warnings.size());
}

// The editor shows and saves the re-serialised document, ignored elements
// included, so it must hold everything with one space per level. The
// serialiser orders attributes by hash, so the documents whose text is
// compared carry one attribute per element.
void TestTemplate::keepsTheDocumentAsFullText()
{
    CapturingLogger capture;
    Template t;
    t.read(QString("<t name='n'>\n  <!-- c -->\n  <primitive name=\"box\"><![CDATA[b<x>]]></primitive>\n"
                   "  <other><inner/></other>\n</t>"));
    // The single quotes around n come back as double quotes and the indentation of two spaces as
    // one. The CDATA section stays a section, so its "<" is not escaped, and <other>, which the
    // reader warns about, is kept with its child.
    QCOMPARE(t.getFullText(), QString("<t name=\"n\">\n <!-- c -->\n <primitive name=\"box\"><![CDATA[b<x>]]>"
                                      "</primitive>\n <other>\n  <inner/>\n </other>\n</t>\n"));
}

void TestTemplate::readsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Small.rendertemplate");
    writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<template name=\"Small \xc3\xa9\">\n"
                    "<description>d</description>\n<primitive name=\"dot\">{x}</primitive>\n</template>\n");
    CapturingLogger capture;
    Template t;
    QFile file(path);
    t.read(file);
    // read opens the file itself and must close it again, on success as well as on failure.
    QVERIFY(!file.isOpen());
    QCOMPARE(t.getName(), QString::fromUtf8("Small \xc3\xa9"));
    QCOMPARE(t.getDescription(), QString("d"));
    QCOMPARE(entries(t), QStringList{"dot={x}"});
    // The declaration is written with single quotes and attributes with double quotes, whatever
    // the source used.
    QCOMPARE(t.getFullText(), QString::fromUtf8("<?xml version='1.0' encoding='UTF-8'?>\n"
                                                "<template name=\"Small \xc3\xa9\">\n"
                                                " <description>d</description>\n"
                                                " <primitive name=\"dot\">{x}</primitive>\n</template>\n"));
    QVERIFY(capture.messages().isEmpty());
}

// `source` is "text" or "file"; a file read leaves the logging to its caller,
// a text read warns once itself.
void TestTemplate::failsOnBrokenInput_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("warnings");

    const QString textFailure = "[Line 1, Col 27] tag mismatch";
    QTest::newRow("text with mismatched tags")
        << "text" << QByteArray("<t><primitive name='a'></t>") << "Unable to parse xml from string: " + textFailure
        << QStringList{"Unable to parse xml: " + textFailure};
    QTest::newRow("empty text") << "text" << QByteArray()
        << "Unable to parse xml from string: [Line 1, Col 1] unexpected end of file"
        << QStringList{"Unable to parse xml: [Line 1, Col 1] unexpected end of file"};
    QTest::newRow("file with mismatched tags")
        << "file" << QByteArray("<t>\n<primitive name='a'>\n</t>")
        << "Unable to parse file: [Line 3, Col 4] tag mismatch in file: %1" << QStringList{};
    // Empty content with the source "file" means that no file is created, so this row reaches the
    // failure to open and not a parse failure.
    QTest::newRow("missing file") << "file" << QByteArray() << "Unable to open file: %1 (No such file or directory)"
                                  << QStringList{};
}

void TestTemplate::failsOnBrokenInput()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    const QString path = dir.filePath("broken.rendertemplate");
    if (source == "file" && !content.isEmpty())
        writeFile(path, content);

    CapturingLogger capture;
    Template t;
    QFile file(path);
    try {
        if (source == "text")
            t.read(QString::fromUtf8(content));
        else
            t.read(file);
        // QFAIL records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it.
        QFAIL("no exception");
    } catch (const Exception& e) {
        // The path is known only at run time, so rows carry "%1" for it. replace leaves messages
        // without the marker alone, where arg would print a complaint about a missing one.
        QCOMPARE(e.getMessage(), QString(message).replace("%1", path));
    }
    QVERIFY(!file.isOpen());
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(capture.messages().size(), warnings.size());
    verifyUntouched(t);
}

// A file is decoded once, as its byte-order mark and its declaration say;
// one whose bytes do not decode fails as a file that does not parse.
// `expected` is the root's name of a file read, or the reason it fails.
void TestTemplate::decodesTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");

    // U+00E9 and U+20AC take two and three bytes in UTF-8 and one unit each in UTF-16. The
    // character in the next constant lies beyond U+FFFF and needs a surrogate pair in a QString,
    // so it shows that UTF-32 values are split correctly.
    const QString accents = QString::fromUtf8("\xc3\xa9\xe2\x82\xac");
    const QString beyondTheBmp = QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("UTF-8 with a byte-order mark") << "\xef\xbb\xbf<t name='" + accents.toUtf8() + "'/>" << true
                                                  << accents;
    QTest::newRow("UTF-16 with a byte-order mark")
        << "\xff\xfe" + encoded("UTF-16LE", "<?xml version='1.0' encoding='UTF-16'?><t name='" + accents + "'/>")
        << true << accents;
    QTest::newRow("UTF-16BE without a mark, declared")
        << encoded("UTF-16BE", "<?xml version='1.0' encoding='UTF-16BE'?><t name='" + accents + "'/>") << true
        << accents;
    // The length must be given because the mark contains zero bytes, at which a plain C string
    // would end.
    QTest::newRow("UTF-32 with a byte-order mark, beyond the BMP")
        << QByteArray("\xff\xfe\0\0", 4) + utf32le("<t name='" + beyondTheBmp + "'/>") << true << beyondTheBmp;
    QTest::newRow("Latin-1, declared") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><t name='\xe9'/>")
                                       << true << QString::fromUtf8("\xc3\xa9");
    QTest::newRow("UTF-16 behind a declaration padded past 1 KB")
        << "\xff\xfe" + encoded("UTF-16LE", paddedDeclaration("UTF-16") + "<t name='" + accents + "'/>") << true
        << accents;

    // With no mark and no declaration the file is taken as UTF-8, where E9 opens a sequence of
    // three bytes; the quote that follows cannot continue it.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("<t name='\xe9'/>") << false
                                              << "it is not valid UTF-8";
    // The mark takes 2 bytes, "<t/>" takes 8 and the line break 1: 11 bytes leave half a unit at
    // the end.
    QTest::newRow("UTF-16 with an odd last byte") << "\xff\xfe" + encoded("UTF-16LE", "<t/>") + "\n" << false
                                                  << "it is not valid UTF-16";
    // The bytes 00 00 11 00 read lowest first make 0x110000, one more than the highest code point.
    QTest::newRow("UTF-32 with a value past U+10FFFF")
        << QByteArray("\xff\xfe\0\0", 4) + utf32le("<t name='") + QByteArray("\0\0\x11\0", 4) + utf32le("'/>")
        << false << "it is not valid UTF-32";
    QTest::newRow("an unknown encoding") << QByteArray("<?xml version='1.0' encoding='no-such'?><t/>") << false
                                         << "it declares the unknown encoding 'no-such'";
}

void TestTemplate::decodesTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("Encoded.rendertemplate");
    writeFile(path, content);
    CapturingLogger capture;
    Template t;
    QFile file(path);
    try {
        t.read(file);
        // Reached when read did not throw, so a row that expects a refusal fails here before its
        // reason could be compared with a name.
        QVERIFY2(accepted, "no exception");
        QCOMPARE(t.getName(), expected);
    } catch (const Exception& e) {
        QVERIFY2(!accepted, qPrintable(e.getMessage()));
        // A decoding failure has the form of a parse failure but carries no line and column, since
        // parsing has not begun.
        QCOMPARE(e.getMessage(), "Unable to parse file: " + expected + " in file: " + path);
        verifyUntouched(t);
    }
    QVERIFY(!file.isOpen());
}

// Documents that would overflow the stack, or fill the memory or take
// minutes while their entities are expanded, each refused as a parse
// failure at the place of the excess, before any content is read (the
// declarations are on line 1, the content on line 2); documents too large,
// or too costly to write back, refused before they are taken; and
// documents that keep within the bounds, read as before. `expected` is the
// reason of the refusal, or the text of the primitive "begin" of a document
// accepted; `line` is where the refusal came, -1 for one that came before
// the document was parsed.
void TestTemplate::boundsTheDocument_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("line");

    const QString tooDeep = QString("elements nested deeper than %1 levels").arg(XmlDocumentLimits::maximumDepth);
    // The first element past the limit stands on this line, so it is also the line expected for 10
    // 000 levels: the refusal must come there and not at the end of the document.
    const int overDepth = XmlDocumentLimits::maximumDepth + 1;
    const QByteArray large = "<!ENTITY e \"" + largeValue + "\">";
    const QByteArray usesOfLarge = primitiveOf("&e;", 1000);

    QTest::newRow("10 000 nested elements") << "file" << nested(10000) << false << tooDeep << overDepth;
    QTest::newRow("one level too many, in the editor") << "text" << nested(overDepth) << false << tooDeep << overDepth;

    QTest::newRow("one large entity used many times")
        << "file" << doctype(large) + usesOfLarge << false << refusedEntity("e") << 1;
    QTest::newRow("the same, in the editor")
        << "text" << doctype(large) + usesOfLarge << false << refusedEntity("e") << 1;
    // The comment opens with "<!--", holds ">" and closes at the second "-->". The first "-->"
    // overlaps the opening and must not end it, or the DOCTYPE behind would be looked for in the
    // wrong place. The next row does the same with "->" as the comment's text.
    QTest::newRow("behind the comment <!-->-->")
        << "file" << "<!-->-->" + doctype(large) + usesOfLarge << false << refusedEntity("e") << 1;
    QTest::newRow("behind the comment <!--->-->")
        << "file" << "<!--->-->" + doctype(large) + usesOfLarge << false << refusedEntity("e") << 1;
    QTest::newRow("behind an XML declaration with ?> inside quotes")
        << "file" << "<?xml version=\"1.0?>\"?>" + doctype(large) + usesOfLarge << false << refusedEntity("e") << 1;
    QTest::newRow("in attribute values")
        << "file" << doctype(large) + "<t>" + QByteArray("<primitive name='&e;'/>").repeated(1000) + "</t>" << false
        << refusedEntity("e") << 1;
    // "&#38;" is resolved when amp2 is declared, so amp2 holds a bare "&" and "&amp2;e;" could
    // turn into "&e;". Refusing the first declaration means such splices need no analysis.
    QTest::newRow("a reference spliced from a character reference")
        << "file" << doctype("<!ENTITY amp2 \"&#38;\">" + large) + primitiveOf("&amp2;e;", 1000) << false
        << refusedEntity("amp2") << 1;
    QTest::newRow("a parameter reference spliced from a character reference")
        << "file" << doctype("<!ENTITY % percent \"&#37;\"><!ENTITY % p \"" + largeValue + "\"> %percent;p;") + "<t/>"
        << false << refusedParameterEntity("percent") << 1;
    QTest::newRow("a parameter entity repeated inside the DTD")
        << "file"
        << doctype("<!ENTITY % a \"" + largeValue + "\"><!ENTITY % b \"" + QByteArray("%a;").repeated(1000) + "\">")
               + "<t/>"
        << false << refusedParameterEntity("a") << 1;
    // The declaration of big is hidden in the text of d. The refusal names d because d is declared
    // first and is never expanded.
    QTest::newRow("an entity declared through a parameter entity")
        << "file" << doctype("<!ENTITY % d \"<!ENTITY big '" + largeValue + "'>\"> %d;") + primitiveOf("&big;", 1000)
        << false << refusedParameterEntity("d") << 1;
    // The value holds 200 elements, and 1000 uses of it would make 200 000, so the growth would be
    // in nodes and not just in text.
    QTest::newRow("an entity that brings markup")
        << "file"
        << doctype("<!ENTITY m \"" + QByteArray("<a><b/></a>").repeated(100) + "\">") + primitiveOf("&m;", 1000)
        << false << refusedEntity("m") << 1;
    // l0 holds 10 characters and each of the eight further levels refers ten times to the one
    // below, so l8 would expand to 10 * 10^8 = 1 000 000 000 characters from a document of a few
    // hundred bytes.
    QByteArray laughs = "<!ENTITY l0 \"laughlaugh\">";
    for (int level = 1; level < 9; ++level)
        laughs += QString("<!ENTITY l%1 \"%2\">").arg(level).arg(QString("&l%1;").arg(level - 1).repeated(10)).toUtf8();
    QTest::newRow("billion laughs")
        << "file" << doctype(laughs) + primitiveOf("&l8;", 1) << false << refusedEntity("l0") << 1;
    QTest::newRow("many long declarations")
        << "file" << doctype(large.repeated(1000)) + "<t/>" << false << refusedEntity("e") << 1;
    QTest::newRow("an external entity")
        << "text" << doctype("<!ENTITY s SYSTEM \"secret.txt\">") + primitiveOf("&s;", 1) << false << refusedEntity("s")
        << 1;
    QTest::newRow("an unparsed entity")
        << "file" << doctype("<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" NDATA n>") + "<t/>" << false
        << refusedEntity("u") << 1;
    // Here the XML reader's own error comes before the refusal of the entity, so the reason is the
    // reader's wording while the line is still 1.
    QTest::newRow("a value of broken character references, refused by the reader")
        << "file" << doctype("<!ENTITY c \"" + QByteArray("&#").repeated(1000) + "\">") + "<t/>" << false
        << "error occurred while parsing reference" << 1;

    // The guard and the DOM reader read the same characters, however long
    // the declaration is that names the encoding.
    for (const char* encoding : {"UTF-16", "UTF-16BE", "UTF-32", "IBM037"}) {
        // Four ASCII bytes such as "<?xm" read as one UTF-32 unit give a value far above U+10FFFF,
        // so decoding itself fails. Pairs of ASCII bytes are valid UTF-16 units and IBM037 gives
        // single bytes a meaning, so those files decode to other characters and are caught as a
        // mismatch with the declaration.
        const QString reason = QString(encoding) == "UTF-32"
                                   ? QString("it is not valid UTF-32")
                                   : QString("its bytes do not match the encoding '%1' that it declares").arg(encoding);
        QTest::newRow(qPrintable(QString("a declaration padded past 1 KB naming %1, then an entity").arg(encoding)))
            << "file" << paddedInAscii(encoding, doctype(large) + usesOfLarge) << false << reason << -1;
        QTest::newRow(qPrintable(QString("a declaration padded past 1 KB naming %1, then 200 levels").arg(encoding)))
            << "file" << paddedInAscii(encoding, nested(200)) << false << reason << -1;
        // Typed, the text is what it is, whatever its declaration names.
        QTest::newRow(qPrintable(QString("in the editor, padded naming %1, then an entity").arg(encoding)))
            << "text" << paddedInAscii(encoding, doctype(large) + usesOfLarge) << false << refusedEntity("e") << 1;
        // The 200 levels must exceed XmlDocumentLimits::maximumDepth, or this row would be
        // accepted. The padded declaration contains no line break, so elements keep their line
        // numbers and the refusal stays on line `overDepth`.
        QTest::newRow(qPrintable(QString("in the editor, padded naming %1, then 200 levels").arg(encoding)))
            << "text" << paddedInAscii(encoding, nested(200)) << false << tooDeep << overDepth;
    }
    // The bytes really are UTF-16 this time, so the file decodes and the refusal is that of the
    // entity, with a place, and not one of encoding.
    QTest::newRow("a UTF-16 file behind its padded declaration, then an entity")
        << "file" << "\xff\xfe" + encoded("UTF-16LE", paddedDeclaration("UTF-16") + doctype(large) + usesOfLarge)
        << false << refusedEntity("e") << 1;

    // Writing back escapes each markup character in place: a long value
    // full of them would take minutes.
    QTest::newRow("an attribute of quotes")
        << "file" << "<t a='" + QByteArray(150000, '"') + "'/>" << false << tooCostly << 1;
    // Quotes may stand unescaped in a value delimited by apostrophes, but the value is written
    // back between double quotes, where all 150 000 have to become references.
    QTest::newRow("the same, in the editor")
        << "text" << "<t a='" + QByteArray(150000, '"') + "'/>" << false << tooCostly << 1;
    QTest::newRow("&amp; in one primitive") << "file" << primitiveOf("&amp;", 150000) << false << tooCostly << 1;
    // A typed text is not decoded by its declaration, yet the declared encoding still governs
    // writing back: a character that US-ASCII lacks has to be written as a reference, which costs
    // as much as escaping markup.
    QTest::newRow("in the editor, characters its declared encoding cannot hold")
        << "text" << "<?xml version='1.0' encoding='US-ASCII'?>" + primitiveOf("\xc3\xa9", 150000) << false
        << tooCostly << 1;
    // The million characters come first and fewer than 1000 follow any character to escape, so
    // replacing them in place moves little text. Length alone must not cause a refusal.
    QTest::newRow("a long text, escaped at its end")
        << "file" << primitiveOf(QByteArray(1000000, 'x') + QByteArray("&amp;").repeated(1000), 1) << true
        << QString(1000000, 'x') + QString(1000, '&') << 0;
    // Section text is written back as it stands, so its million "<" count nothing towards the
    // cost. This is the way out that the refusal message recommends.
    QTest::newRow("a long text of markup in a CDATA section")
        << "file" << primitiveOf("<![CDATA[" + QByteArray(1000000, '<') + "]]>", 1) << true
        << QString(1000000, '<') << 0;

    // A copy is about 95 bytes with two characters to escape, so 12 000 copies exceed 1 MB and
    // hold 24 000 escapes, spread over many short texts. The numbered type gives each copy its own
    // key, and the separate "begin" is the entry that gets checked.
    const QByteArray ordinary = "<primitive name='box' type='c#'>object { box &lt;{x}, {y}, {z}&gt; shader s{uid} }\n"
                                "</primitive>";
    QTest::newRow("1 MB of ordinary text")
        << "file" << "<t><primitive name='begin'>b</primitive>" + numbered(ordinary, 12000) + "</t>" << true << "b"
        << 0;
    // The numbers keep the attribute names distinct. Repeating a name on one element is an error
    // in XML, and the row is meant to be refused for its size.
    const QByteArray attribute = " a#=''";
    QTest::newRow("attributes on one element, past the size")
        << "file" << "<t" + numbered(attribute, copiesPastTheSize("<t", attribute, "/>")) + "/>" << false
        << tooLarge("bytes") << -1;
    const QByteArray named = "<primitive name='p#'>x</primitive>";
    QTest::newRow("named primitives, past the size")
        << "file" << "<t>" + numbered(named, copiesPastTheSize("<t>", named, "</t>")) + "</t>" << false
        << tooLarge("bytes") << -1;
    // The text alone reaches the limit, and the tags around it take the document past it.
    QTest::newRow("a text past the size, in the editor")
        << "text" << primitiveOf("x", XmlDocumentLimits::maximumSize) << false << tooLarge("characters") << -1;

    // Declarations other than entities are allowed. The test creates no t.dtd, so the document has
    // to read without its external subset.
    QTest::newRow("a DOCTYPE of every other declaration")
        << "file"
        << "<!DOCTYPE t SYSTEM \"t.dtd\" [\n <!-- c --><?pi x?>\n <!ELEMENT t ANY>"
           "<!ATTLIST t name CDATA #IMPLIED><!NOTATION n SYSTEM \"n\">\n]>\n"
           + primitiveOf("D", 1)
        << true << "D" << 0;
    // "&#38;" and "&#x41;" give "&" and "A". The five predefined names work without a declaration,
    // so the ban on entities does not touch them.
    QTest::newRow("character references and the predefined entities")
        << "text" << primitiveOf("&#38;&#x41;&amp;&lt;&gt;&quot;&apos;", 1) << true << "&A&<>\"'" << 0;
    QTest::newRow("comments that look odd, without a DOCTYPE")
        << "file" << "<!-->--><!--->-->" + primitiveOf("C", 1) << true << "C" << 0;
}

void TestTemplate::boundsTheDocument()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    QFETCH(int, line);

    QTemporaryDir dir;
    const QString path = dir.filePath("Hostile.rendertemplate");
    // Written for the text rows too, which never open it; they pass the same bytes decoded as
    // UTF-8.
    writeFile(path, content);
    CapturingLogger capture;
    Template t;
    QString message;
    try {
        if (source == "text") {
            t.read(QString::fromUtf8(content));
        } else {
            QFile file(path);
            t.read(file);
        }
    } catch (const Exception& e) {
        message = e.getMessage();
    }
    if (accepted) {
        // Comparing the message first makes an unexpected refusal show its reason and not merely
        // an empty primitive. The `line` of an accepted row is not looked at.
        QCOMPARE(message, QString());
        QCOMPARE(t.getPrimitives().value("begin"), expected);
        return;
    }
    const QString prefix = source == "text" ? "Unable to parse xml from string: " : "Unable to parse file: ";
    const QString suffix = source == "text" ? QString() : " in file: " + path;
    // Without a line the pattern has no place for a position, and since the whole message must
    // match, a refusal that does name one fails the row. The fixed parts are escaped because
    // reasons and paths contain characters such as "(" and ".".
    const QString place = line < 0 ? QString() : QString("\\[Line (\\d+), Col \\d+\\] ");
    const QRegularExpression refusal(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + place + QRegularExpression::escape(expected + suffix)));
    const QRegularExpressionMatch match = refusal.match(message);
    QVERIFY2(match.hasMatch(), qPrintable(message.left(300)));
    if (line >= 0)
        QCOMPARE(match.captured(1).toInt(), line);
    // A text read logs its failure once, while a file read leaves that to the caller and must stay
    // silent.
    QCOMPARE(capture.warnings().size(), source == "text" ? 1 : 0);
    verifyUntouched(t);
}

// Opening a pipe would wait for a writer, maybe for good; a device or a
// folder is no template either.
void TestTemplate::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a link to a pipe") << "link to pipe";
    QTest::newRow("a link to a device") << "link to device";
    QTest::newRow("a folder") << "folder";
}

void TestTemplate::readsOnlyRegularFiles()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    const QString path = dir.filePath("Odd.rendertemplate");
    // The row "pipe" puts the pipe at the template's own path. Other rows put it beside that path,
    // which leaves the path free for the link or folder made below and gives the link to a pipe
    // its target.
    const EndingPipe pipe(kind == "pipe" ? path : dir.filePath("pipe"));
    QVERIFY(pipe.ok());
    if (kind == "link to pipe")
        QVERIFY(QFile::link(dir.filePath("pipe"), path));
    else if (kind == "link to device")
        QVERIFY(QFile::link("/dev/null", path));
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("Odd.rendertemplate"));

    CapturingLogger capture;
    Template t;
    QString message;
    try {
        QFile file(path);
        t.read(file);
    } catch (const Exception& e) {
        message = e.getMessage();
    }
    // The message names the path that was asked for, not the target of a link, and is the same for
    // all four kinds.
    QCOMPARE(message, "Unable to open file: " + path + " (not a regular file)");
    verifyUntouched(t);
}

// The bound leaves room: a template nested as deep as allowed reads on a
// thread with an eighth of the usual stack.
void TestTemplate::readsTheDeepestNestingOnASmallStack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Deep.rendertemplate");
    // The elements <t> and <primitive> take two levels, so nested supplies the rest and the total
    // is exactly the maximum, the deepest document that is still accepted.
    writeFile(path, "<t><primitive name='begin'>" + nested(XmlDocumentLimits::maximumDepth - 2) + "</primitive></t>");
    QString text;
    QString failure;
    // The worker hands its outcome over in the two strings and leaves the checks to the test's own
    // thread. They are read after wait has returned, so the threads do not touch them at the same
    // time.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            Template t;
            QFile file(path);
            t.read(file);
            text = t.getPrimitives().value("begin");
        } catch (const Exception& e) {
            failure = e.getMessage();
        }
    }));
    // The size takes effect when the thread starts, so it has to be set before start.
    worker->setStackSize(1024 * 1024);
    worker->start();
    QVERIFY(worker->wait(60000));
    QCOMPARE(failure, QString());
    // nested places a line break between the innermost tag and "x", and it is kept as part of the
    // text.
    QCOMPARE(text.trimmed(), QString("x"));
}

// A read that fails beneath the XML reader fails the template, as a file
// that does not parse does: it names the file and leaves the template and
// the file as they were.
void TestTemplate::reportsAFailureBeneathTheReader_data()
{
    QTest::addColumn<std::function<void()>>("failure");
    QTest::addColumn<QString>("reason");

    // The lambda is wrapped explicitly because the stream operator takes the type from its
    // argument, and a bare lambda would not match the column. The reason is fixed wording here,
    // while the other row expects the text given to the exception.
    QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); }) << "out of memory";
    QTest::newRow("another standard exception")
        << std::function<void()>([] { throw std::length_error("too long"); }) << "too long";
}

void TestTemplate::reportsAFailureBeneathTheReader()
{
    QFETCH(std::function<void()>, failure);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath("Large.rendertemplate");
    // The content is a valid template, so the failure thrown while reading is the sole cause of a
    // refusal.
    writeFile(path, primitiveOf("x", 1));
    CapturingLogger capture;
    Template t;
    FailingFile file(path, failure);
    try {
        t.read(file);
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.getMessage(), "Unable to parse file: " + reason + " in file: " + path);
    }
    QVERIFY(!file.isOpen());
    verifyUntouched(t);
}

void TestTemplate::copiesAreIndependent()
{
    CapturingLogger capture;
    Template original;
    original.read(QString("<t name='a'><primitive name='box'>B</primitive></t>"));
    Template copy = original;
    // Replacing the original after the copy was taken would empty the copy too if both shared
    // state that assignment changes.
    original = Template();
    verifyUntouched(original);
    QCOMPARE(copy.getName(), QString("a"));
    QCOMPARE(entries(copy), QStringList{"box=B"});
}

// Supplies main with an application object. The test class is declared in a source file and not in
// a header, so the generated meta-object code has to be included below it.
QTEST_MAIN(TestTemplate)
#include "tst_template.moc"
