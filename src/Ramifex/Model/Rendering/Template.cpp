#include "Ramifex/Model/Rendering/Template.h"

#include "Ramifex/Model/Rendering/XmlDocumentLimits.h"

#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

using VelmoraCore::Exceptions::Exception;
using VelmoraCore::Logging::WARNING;

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

// Where and why the XML reader gave up, as both readers report it.
struct ParseFailure {
    QString message;
    int line = 0;
    int column = 0;

    QString describe() const { return QString("[Line %1, Col %2] %3").arg(line).arg(column).arg(message); }
};

QString attributeOr(const QDomElement& element, const QString& attribute, const QString& fallback)
{
    return element.hasAttribute(attribute) ? element.attribute(attribute) : fallback;
}

} // namespace

void Template::read(QFile& file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Unable to open file: " + path);

    const QByteArray content = file.readAll();
    file.close();
    QDomDocument document;
    ParseFailure failure;
    if (!XmlDocumentLimits::check(content, &failure.message, &failure.line, &failure.column)
        || !document.setContent(content, false, &failure.message, &failure.line, &failure.column))
        throw Exception("Unable to parse file: " + failure.describe() + " in file: " + path);

    fullText = document.toString(1);
    parse(document);
}

void Template::read(QString xml)
{
    QDomDocument document;
    ParseFailure failure;
    if (!XmlDocumentLimits::check(xml, &failure.message, &failure.line, &failure.column)
        || !document.setContent(xml, false, &failure.message, &failure.line, &failure.column)) {
        WARNING("Unable to parse xml: " + failure.describe());
        throw Exception("Unable to parse xml from string: " + failure.describe());
    }

    fullText = document.toString(1);
    parse(document);
}

void Template::parse(QDomDocument document)
{
    const QDomElement root = document.documentElement();
    name = attributeOr(root, "name", "NONAME");
    defaultExtension = attributeOr(root, "defaultExtension", "Unknown file type (*.txt)");
    runAfter = attributeOr(root, "runAfter", "");

    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QDomElement element = node.toElement();
        const QString tag = element.tagName();
        if (tag == "primitive" || tag == "substitution") {
            if (tag == "substitution")
                WARNING("Element-name 'substitution' is a deprecated name. Please rename to 'primitive'.");
            if (!element.hasAttribute("name")) {
                WARNING("Primitive without name attribute found!");
                continue;
            }
            QString key = element.attribute("name");
            if (element.hasAttribute("type"))
                key += "::" + element.attribute("type");
            primitives[key] = element.text();
        } else if (tag == "description") {
            description = element.text();
        } else {
            WARNING("Expected 'primitive' or 'description' element, found: " + tag);
        }
    }
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
