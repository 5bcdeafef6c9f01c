#include "Ramifex/Model/Rendering/Template.h"

#include "Ramifex/Model/Rendering/XmlDocumentLimits.h"

#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <new>

using VelmoraCore::Exceptions::Exception;
using VelmoraCore::Logging::WARNING;

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

QString attributeOr(const QDomElement& element, const QString& attribute, const QString& fallback)
{
    return element.hasAttribute(attribute) ? element.attribute(attribute) : fallback;
}

// Runs `read`, which gives how the document failed (nothing when it was
// read). A failure beneath it, a document too large for the memory left
// above all, fails the template in the same way, never the program: every
// caller reports a template that cannot be read.
template <typename Read>
QString failureOf(Read read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("out of memory");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
}

} // namespace

void Template::read(QFile& file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Unable to open file: " + path);

    const QString failure = failureOf([&] { return readDocument(file.readAll()); });
    file.close();
    if (!failure.isEmpty())
        throw Exception("Unable to parse file: " + failure + " in file: " + path);
}

void Template::read(QString xml)
{
    const QString failure = failureOf([&] { return readDocument(xml); });
    if (!failure.isEmpty()) {
        WARNING("Unable to parse xml: " + failure);
        throw Exception("Unable to parse xml from string: " + failure);
    }
}

template <typename Xml>
QString Template::readDocument(const Xml& xml)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!XmlDocumentLimits::check(xml, &message, &line, &column)
        || !document.setContent(xml, false, &message, &line, &column))
        return QString("[Line %1, Col %2] %3").arg(line).arg(column).arg(message);

    Template filled = *this;
    filled.fullText = document.toString(1);
    filled.parse(document);
    *this = std::move(filled);
    return QString();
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
