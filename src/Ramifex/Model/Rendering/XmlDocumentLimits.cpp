#include "Ramifex/Model/Rendering/XmlDocumentLimits.h"

#include "Ramifex/Model/Rendering/EntityExpansionMeter.h"

#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

// The DOM reader parses with the simple SAX reader, deprecated as it is:
// counting with that same reader sees the same elements, those that entity
// values bring in included. The counter stops the reader at the first level
// too many, before its own recursion goes deeper.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

class DepthCounter : public QXmlDefaultHandler {
public:
    void setDocumentLocator(QXmlLocator* documentLocator) override { locator = documentLocator; }

    bool startElement(const QString&, const QString&, const QString&, const QXmlAttributes&) override
    {
        if (++depth <= XmlDocumentLimits::maximumDepth)
            return true;
        tooDeep = true;
        line = locator ? locator->lineNumber() : 0;
        column = locator ? locator->columnNumber() : 0;
        return false;
    }

    bool endElement(const QString&, const QString&, const QString&) override
    {
        --depth;
        return true;
    }

    bool tooDeep = false;
    int line = 0;
    int column = 0;

private:
    QXmlLocator* locator = nullptr;
    int depth = 0;
};

// True, with the place of the first element too deep, when the document
// nests more levels than the bound.
bool nestsTooDeep(const QString& document, int* line, int* column)
{
    QXmlInputSource source;
    source.setData(document);
    QXmlSimpleReader reader;
    DepthCounter counter;
    reader.setContentHandler(&counter);
    reader.parse(&source);
    *line = counter.line;
    *column = counter.column;
    return counter.tooDeep;
}

QString decoded(const QByteArray& content)
{
    QXmlInputSource source;
    source.setData(content);
    return source.data();
}

QT_WARNING_POP

void placeOf(const QString& document, int offset, int* line, int* column)
{
    const int lineStart = offset > 0 ? document.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1 : 0;
    *line = document.leftRef(offset).count(QLatin1Char('\n')) + 1;
    *column = offset - lineStart + 1;
}

} // namespace

bool XmlDocumentLimits::check(const QString& document, QString* message, int* line, int* column)
{
    // Sizes first: the depth count runs the reader, which expands entities.
    EntityExpansionMeter meter(maximumExpandedCharacters);
    if (!meter.measure(document)) {
        *message = meter.failureReason();
        placeOf(document, meter.failureOffset(), line, column);
        return false;
    }
    if (nestsTooDeep(document, line, column)) {
        *message = QStringLiteral("elements nested deeper than %1 levels").arg(maximumDepth);
        return false;
    }
    return true;
}

bool XmlDocumentLimits::check(const QByteArray& content, QString* message, int* line, int* column)
{
    return check(decoded(content), message, line, column);
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
