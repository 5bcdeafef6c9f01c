#include "Ramifex/Model/Rendering/Template.h"

#include "Ramifex/Model/Rendering/XmlDocumentLimits.h"
#include "Ramifex/Model/Rendering/XmlFileText.h"

#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Misc/RegularFile.h"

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
    // An attribute that is present but empty gives the empty string, not the fallback.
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

QString tooLarge(const char* unit)
{
    return QStringLiteral("it holds more than %1 %2, the most a template may hold")
        .arg(XmlDocumentLimits::maximumSize)
        .arg(QLatin1String(unit));
}

// The text of the open `file`, read and decoded once; or, with an empty
// text, why it cannot be read.
QString textOf(QFile& file, QString* failure)
{
    // Never more than one byte past the bound, however large the file is
    // or grows while it is read.
    const QByteArray bytes = file.read(XmlDocumentLimits::maximumSize + 1);
    if (bytes.size() > XmlDocumentLimits::maximumSize) {
        *failure = tooLarge("bytes");
        return QString();
    }
    return XmlFileText::decode(bytes, failure);
}

} // namespace

void Template::read(QFile& file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString notOpened = VelmoraCore::Misc::RegularFile::open(file);
    if (!notOpened.isEmpty())
        throw Exception("Unable to open file: " + path + " (" + notOpened + ")");

    // The bounds are checked on the very text the DOM reader reads.
    const QString failure = failureOf([&] {
        QString notRead;
        const QString text = textOf(file, &notRead);
        return notRead.isEmpty() ? readDocument(text) : notRead;
    });
    file.close();
    if (!failure.isEmpty())
        throw Exception("Unable to parse file: " + failure + " in file: " + path);
}

void Template::read(QString xml)
{
    const QString failure = xml.size() > XmlDocumentLimits::maximumSize
                                ? tooLarge("characters")
                                : failureOf([&] { return readDocument(xml); });
    if (!failure.isEmpty()) {
        WARNING("Unable to parse xml: " + failure);
        throw Exception("Unable to parse xml from string: " + failure);
    }
}

QString Template::readDocument(const QString& xml)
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
            // A repeated key overwrites the earlier text. An element with name box and type metal
            // is stored under box::metal, the form TemplateRenderer::lookUp asks for.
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
