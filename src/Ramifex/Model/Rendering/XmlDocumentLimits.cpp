#include "Ramifex/Model/Rendering/XmlDocumentLimits.h"

#include "Ramifex/Model/Rendering/XmlFileText.h"

#include <QTextCodec>
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

// The DOM reader parses with the simple SAX reader, deprecated as it is:
// only that same reader is sure to find the same elements and declarations.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// The codec the writer checks each character against: the one that the
// XML declaration names, else UTF-8.
QTextCodec* writerCodec(const QString& declaration)
{
    const QString name = XmlFileText::encodingNamedIn(QStringRef(&declaration));
    QTextCodec* codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}

bool isUnicodeCodec(const QTextCodec* codec)
{
    const int mib = codec->mibEnum();
    return mib == 106 || (mib >= 1013 && mib <= 1019);
}

// What writing a value back costs: the writer replaces each character it
// escapes in place, moving the rest of the value.
class EscapingCost {
public:
    enum Value { Text, Attribute };

    void useCodec(QTextCodec* writer)
    {
        codec = writer;
        unicode = isUnicodeCodec(writer);
    }

    // The characters moved to escape `value`.
    qint64 of(const QString& value, Value kind) const
    {
        qint64 moved = 0;
        const int length = value.size();
        for (int i = 0; i < length; ++i)
            if (isEscaped(value, i, kind))
                moved += length - i;
        return moved;
    }

private:
    // As the writer escapes: "<", "&", a ">" that would close a CDATA
    // section, a carriage return, in an attribute value also a double
    // quote, a line feed and a tab, and the characters its codec cannot
    // hold.
    bool isEscaped(const QString& value, int i, Value kind) const
    {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '<':
        case '&':
        case '\r':
            return true;
        case '"':
        case '\n':
        case '\t':
            return kind == Attribute;
        case '>':
            return i >= 2 && value.at(i - 1) == QLatin1Char(']') && value.at(i - 2) == QLatin1Char(']');
        default:
            if (c.unicode() < 0x80 || (unicode && !c.isSurrogate()))
                return false;
            return !codec->canEncode(c);
        }
    }

    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    bool unicode = true;
};

// Stops the reader at the first element too deep, the first entity
// declaration or the first value whose escaping takes the work past its
// bound, and keeps the reason and the reader's place.
class BoundsHandler : public QXmlDefaultHandler {
public:
    void setDocumentLocator(QXmlLocator* documentLocator) override { locator = documentLocator; }

    // The reader hands the XML declaration on as this instruction.
    bool processingInstruction(const QString& target, const QString& data) override
    {
        if (target == QLatin1String("xml"))
            escaping.useCodec(writerCodec(data));
        return true;
    }

    bool startElement(const QString&, const QString&, const QString&, const QXmlAttributes& attributes) override
    {
        if (++depth > XmlDocumentLimits::maximumDepth)
            return refuse(
                QStringLiteral("elements nested deeper than %1 levels").arg(XmlDocumentLimits::maximumDepth));
        for (int i = 0; i < attributes.count(); ++i)
            if (!addEscaping(attributes.value(i), EscapingCost::Attribute))
                return false;
        return true;
    }

    // The writer keeps a CDATA section as it is.
    bool startCDATA() override
    {
        inCData = true;
        return true;
    }

    bool endCDATA() override
    {
        inCData = false;
        return true;
    }

    bool characters(const QString& text) override { return inCData || addEscaping(text, EscapingCost::Text); }

    bool endElement(const QString&, const QString&, const QString&) override
    {
        --depth;
        return true;
    }

    bool internalEntityDecl(const QString& name, const QString&) override { return refuseEntity(name); }
    bool externalEntityDecl(const QString& name, const QString&, const QString&) override { return refuseEntity(name); }
    bool unparsedEntityDecl(const QString& name, const QString&, const QString&, const QString&) override
    {
        return refuseEntity(name);
    }

    QString errorString() const override { return reason; }

    bool refused() const { return !reason.isEmpty(); }

    QString reason;
    int line = 0;
    int column = 0;

private:
    bool addEscaping(const QString& value, EscapingCost::Value kind)
    {
        escapingWork += escaping.of(value, kind);
        if (escapingWork <= XmlDocumentLimits::maximumEscapingWork)
            return true;
        return refuse(QStringLiteral("its texts and attribute values hold too many characters to escape for their "
                                     "length (a CDATA section keeps a long text as it is)"));
    }

    // The reader names a parameter entity with its "%".
    bool refuseEntity(const QString& name)
    {
        const bool parameter = name.startsWith(QLatin1Char('%'));
        return refuse(QStringLiteral("the %1 '%2' is declared, and a template may not declare entities")
                          .arg(parameter ? QStringLiteral("parameter entity") : QStringLiteral("entity"),
                               parameter ? name.mid(1) : name));
    }

    bool refuse(const QString& why)
    {
        reason = why;
        line = locator ? locator->lineNumber() : 0;
        column = locator ? locator->columnNumber() : 0;
        return false;
    }

    QXmlLocator* locator = nullptr;
    int depth = 0;
    EscapingCost escaping;
    qint64 escapingWork = 0;
    bool inCData = false;
};

bool withinBounds(QXmlInputSource* source, QString* message, int* line, int* column)
{
    QXmlSimpleReader reader;
    // As the DOM reader is set when asked for no namespace processing.
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    BoundsHandler handler;
    reader.setContentHandler(&handler);
    reader.setDeclHandler(&handler);
    reader.setDTDHandler(&handler);
    reader.setLexicalHandler(&handler);
    reader.parse(source);
    if (!handler.refused())
        return true;
    *message = handler.reason;
    *line = handler.line;
    *column = handler.column;
    return false;
}

} // namespace

bool XmlDocumentLimits::check(const QString& document, QString* message, int* line, int* column)
{
    QXmlInputSource source;
    source.setData(document);
    return withinBounds(&source, message, line, column);
}

QT_WARNING_POP

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
