#include "Ramifex/Model/Rendering/XmlDocumentLimits.h"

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

// Stops the reader at the first element too deep or the first entity
// declaration, and keeps the reason and the reader's place.
class BoundsHandler : public QXmlDefaultHandler {
public:
    void setDocumentLocator(QXmlLocator* documentLocator) override { locator = documentLocator; }

    bool startElement(const QString&, const QString&, const QString&, const QXmlAttributes&) override
    {
        if (++depth <= XmlDocumentLimits::maximumDepth)
            return true;
        return refuse(QStringLiteral("elements nested deeper than %1 levels").arg(XmlDocumentLimits::maximumDepth));
    }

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

bool XmlDocumentLimits::check(const QByteArray& content, QString* message, int* line, int* column)
{
    QXmlInputSource source;
    source.setData(content);
    return withinBounds(&source, message, line, column);
}

QT_WARNING_POP

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
