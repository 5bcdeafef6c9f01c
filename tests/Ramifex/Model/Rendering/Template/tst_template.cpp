#include <QtTest>

#include "Ramifex/Model/Rendering/Template.h"
#include "Ramifex/Model/Rendering/XmlDocumentLimits.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "support/CapturingLogger.h"

#include <QThread>

using Ramifex::Model::Rendering::Template;
using Ramifex::Model::Rendering::XmlDocumentLimits;
using RamifexTest::CapturingLogger;
using VelmoraCore::Exceptions::Exception;

namespace {

// The primitive map as "key=text" lines, so a table row can spell it out.
QStringList entries(const Template& t)
{
    QStringList lines;
    const QMap<QString, QString> primitives = t.getPrimitives();
    for (auto it = primitives.cbegin(); it != primitives.cend(); ++it)
        lines << it.key() + "=" + it.value();
    return lines;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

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
    return "<t><primitive name='begin'>" + reference.repeated(times) + "</primitive></t>";
}

const QByteArray largeValue = QByteArray(50000, 'x');

} // namespace

class TestTemplate : public QObject {
    Q_OBJECT
private slots:
    void readsText_data();
    void readsText();
    void keepsTheDocumentAsFullText();
    void readsFile();
    void failsOnBrokenInput_data();
    void failsOnBrokenInput();
    void refusesHostileDocuments_data();
    void refusesHostileDocuments();
    void readsTheDeepestNestingOnASmallStack();
    void neverFetchesExternalEntities();
    void copiesAreIndependent();
};

void TestTemplate::readsText_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("runAfter");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("primitives");
    QTest::addColumn<QStringList>("warnings");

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
    QTest::newRow("primitives with and without type, sorted keys")
        << "<t><primitive name=\"sphere\">S</primitive><primitive name=\"box\" type=\"red\">R</primitive>"
           "<primitive name=\"box\" type=\"blue\">B</primitive><primitive name=\"begin\">go</primitive></t>"
        << noName << noExtension << "" << ""
        << QStringList{"begin=go", "box::blue=B", "box::red=R", "sphere=S"} << QStringList{};
    QTest::newRow("the later of two equal keys wins")
        << "<t><primitive name=\"box\">first</primitive><primitive name=\"box\">second</primitive></t>"
        << noName << noExtension << "" << "" << QStringList{"box=second"} << QStringList{};
    QTest::newRow("empty type keeps the separator")
        << "<t><primitive name=\"box\" type=\"\">x</primitive></t>" << noName << noExtension << "" << ""
        << QStringList{"box::=x"} << QStringList{};
    QTest::newRow("substitution is read as primitive, after a warning")
        << "<t><substitution name=\"dot\" type=\"a\">D</substitution></t>" << noName << noExtension << "" << ""
        << QStringList{"dot::a=D"} << QStringList{deprecated};
    QTest::newRow("nameless substitution warns twice and is skipped")
        << "<t><substitution type=\"a\">D</substitution><primitive>P</primitive></t>" << noName << noExtension
        << "" << "" << QStringList{} << QStringList{deprecated, nameless, nameless};
    QTest::newRow("CDATA holds markup unescaped")
        << "<t><primitive name=\"begin\"><![CDATA[<a & b>\n]]></primitive></t>" << noName << noExtension << ""
        << "" << QStringList{"begin=<a & b>\n"} << QStringList{};
    QTest::newRow("nested element text joins plain and CDATA text")
        << "<t><primitive name=\"box\">a<inner>b<deeper>c</deeper></inner><![CDATA[d]]>e</primitive></t>"
        << noName << noExtension << "" << "" << QStringList{"box=abcde"} << QStringList{};
    QTest::newRow("white space alone is dropped")
        << "<t><primitive name=\"end\">  \n </primitive></t>" << noName << noExtension << "" << ""
        << QStringList{"end="} << QStringList{};
    QTest::newRow("comments and text between children are silent; tags are case-sensitive")
        << "<t><!-- note --><?pi x?>loose<Primitive name=\"box\">X</Primitive><begin/></t>" << noName
        << noExtension << "" << "" << QStringList{} << QStringList{unexpected + "Primitive", unexpected + "begin"};
    QTest::newRow("description, the later one wins")
        << "<t><description>old</description><description>Says <b>what</b> it does</description></t>"
        << noName << noExtension << "" << "Says what it does" << QStringList{} << QStringList{};
    QTest::newRow("character references survive, carriage return included")
        << "<t><primitive name=\"begin\">a&#13;&#10;&lt;b&gt;</primitive></t>" << noName << noExtension << ""
        << "" << QStringList{"begin=a\r\n<b>"} << QStringList{};
    QTest::newRow("internal entities expand, in text and attributes")
        << "<!DOCTYPE t [<!ENTITY v \"1.0\"><!ENTITY both \"&v;/&v;\">]>"
           "<t name=\"T &v;\"><primitive name=\"begin\">v&both;</primitive></t>"
        << "T 1.0" << noExtension << "" << "" << QStringList{"begin=v1.0/1.0"} << QStringList{};
    QTest::newRow("a DTD with every kind of declaration, entities through a parameter entity")
        << "<!DOCTYPE t SYSTEM \"t.dtd\" [\n <!-- c --><?pi x?>\n <!ELEMENT t ANY>"
           "<!ATTLIST t name CDATA #IMPLIED><!NOTATION n SYSTEM \"n\">\n"
           " <!ENTITY % p \"<!ENTITY q 'Q&#38;amp;'>\"> %p;\n]>\n"
           "<t><primitive name=\"begin\">&q;</primitive></t>"
        << noName << noExtension << "" << "" << QStringList{"begin=Q&"} << QStringList{};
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
    QVERIFY(!file.isOpen());
    QCOMPARE(t.getName(), QString::fromUtf8("Small \xc3\xa9"));
    QCOMPARE(t.getDescription(), QString("d"));
    QCOMPARE(entries(t), QStringList{"dot={x}"});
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
    QTest::newRow("missing file") << "file" << QByteArray() << "Unable to open file: %1" << QStringList{};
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
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.getMessage(), QString(message).replace("%1", path));
    }
    QVERIFY(!file.isOpen());
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(capture.messages().size(), warnings.size());
    verifyUntouched(t);
}

// Documents that would overflow the stack or fill the memory while being
// read, and the forms the entity count must see through. Each is refused
// as a parse failure that names the file, with the place of the excess.
void TestTemplate::refusesHostileDocuments_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("line");

    const QString tooDeep = QString("elements nested deeper than %1 levels").arg(XmlDocumentLimits::maximumDepth);
    const QString tooLarge =
        QString("entity references expand to more than %1 characters").arg(XmlDocumentLimits::maximumExpandedCharacters);
    const int overDepth = XmlDocumentLimits::maximumDepth + 1;

    QTest::newRow("10 000 nested elements") << "file" << nested(10000) << tooDeep << overDepth;
    QTest::newRow("one level too many, in the editor") << "text" << nested(overDepth) << tooDeep << overDepth;
    QTest::newRow("elements that an entity brings in")
        << "file"
        << doctype("<!ENTITY e \"" + QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100) + "\">")
               + "<t>" + QByteArray("<b>").repeated(40) + "&e;" + QByteArray("</b>").repeated(40) + "</t>"
        << tooDeep << 0;
    QTest::newRow("one large entity used many times")
        << "file" << doctype("<!ENTITY e \"" + largeValue + "\">") + primitiveOf("&e;", 20000) << tooLarge << 2;
    QTest::newRow("the same, in the editor")
        << "text" << doctype("<!ENTITY e \"" + largeValue + "\">") + primitiveOf("&e;", 20000) << tooLarge << 2;
    QTest::newRow("in attribute values")
        << "file"
        << doctype("<!ENTITY e \"" + largeValue + "\">") + "<t>"
               + QByteArray("<primitive name='&e;'/>").repeated(20000) + "</t>"
        << tooLarge << 2;
    QTest::newRow("a parameter entity repeated inside the DTD")
        << "file" << doctype("<!ENTITY % a \"" + largeValue + "\"><!ENTITY % b \"" + QByteArray("%a;").repeated(20000) + "\">")
               + "<t/>"
        << tooLarge << 1;
    QTest::newRow("an entity declared through a parameter entity")
        << "file" << doctype("<!ENTITY % d \"<!ENTITY big '" + largeValue + "'>\"> %d;") + primitiveOf("&big;", 20000)
        << tooLarge << 2;
    QTest::newRow("a reference spelt as a character reference")
        << "file"
        << doctype("<!ENTITY big \"" + largeValue + "\"><!ENTITY a \"&#38;big;\">") + primitiveOf("&a;", 20000)
        << tooLarge << 2;
    QByteArray laughs = "<!ENTITY l0 \"laughlaugh\">";
    for (int level = 1; level < 9; ++level)
        laughs += QString("<!ENTITY l%1 \"%2\">").arg(level).arg(QString("&l%1;").arg(level - 1).repeated(10)).toUtf8();
    QTest::newRow("billion laughs") << "file" << doctype(laughs) + primitiveOf("&l8;", 1) << tooLarge << 2;
    QByteArray chain = "<!ENTITY e0 \"x\">";
    for (int i = 1; i < 2000; ++i)
        chain += QString("<!ENTITY e%1 \"&e%2;\">").arg(i).arg(i - 1).toUtf8();
    QTest::newRow("thousands of entity declarations")
        << "file" << doctype(chain) + primitiveOf("&e1999;", 1) << "more than 1000 entity declarations" << 1;
    QTest::newRow("entities that refer to each other")
        << "text" << doctype("<!ENTITY a \"x&b;\"><!ENTITY b \"&a;\">") + primitiveOf("&a;", 1) << tooLarge << 2;
}

void TestTemplate::refusesHostileDocuments()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(int, line);

    QTemporaryDir dir;
    const QString path = dir.filePath("Hostile.rendertemplate");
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
        QFAIL("no exception");
    } catch (const Exception& e) {
        message = e.getMessage();
    }
    const QString prefix = source == "text" ? "Unable to parse xml from string: " : "Unable to parse file: ";
    const QString suffix = source == "text" ? QString() : " in file: " + path;
    const QRegularExpression expected(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + "\\[Line (\\d+), Col \\d+\\] " + QRegularExpression::escape(reason + suffix)));
    const QRegularExpressionMatch match = expected.match(message);
    QVERIFY2(match.hasMatch(), qPrintable(message.left(300)));
    if (line > 0)
        QCOMPARE(match.captured(1).toInt(), line);
    QCOMPARE(capture.warnings().size(), source == "text" ? 1 : 0);
    verifyUntouched(t);
}

// The bound leaves room: a template nested as deep as allowed reads on a
// thread with an eighth of the usual stack.
void TestTemplate::readsTheDeepestNestingOnASmallStack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Deep.rendertemplate");
    writeFile(path, "<t><primitive name='begin'>" + nested(XmlDocumentLimits::maximumDepth - 2) + "</primitive></t>");
    QString text;
    QString failure;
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
    worker->setStackSize(1024 * 1024);
    worker->start();
    QVERIFY(worker->wait(60000));
    QCOMPARE(failure, QString());
    QCOMPARE(text.trimmed(), QString("x"));
}

// An entity that names a file is declared but never read: its text stays
// out of the template.
void TestTemplate::neverFetchesExternalEntities()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("secret.txt"), "secret");
    const QByteArray url = QUrl::fromLocalFile(dir.filePath("secret.txt")).toEncoded();
    CapturingLogger capture;
    Template t;
    t.read(QString::fromUtf8("<!DOCTYPE t SYSTEM \"" + url + "\" [<!ENTITY s SYSTEM \"" + url
                             + "\">]><t><primitive name='begin'>a&s;b</primitive></t>"));
    QCOMPARE(entries(t), QStringList{"begin=ab"});
}

void TestTemplate::copiesAreIndependent()
{
    CapturingLogger capture;
    Template original;
    original.read(QString("<t name='a'><primitive name='box'>B</primitive></t>"));
    Template copy = original;
    original = Template();
    verifyUntouched(original);
    QCOMPARE(copy.getName(), QString("a"));
    QCOMPARE(entries(copy), QStringList{"box=B"});
}

QTEST_MAIN(TestTemplate)
#include "tst_template.moc"
