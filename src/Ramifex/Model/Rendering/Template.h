#pragma once

#include <QMap>
#include <QString>

class QDomDocument;
class QFile;

namespace Ramifex {
namespace Model {
namespace Rendering {

// A parsed render template: the text to write for the start, each kind of
// primitive and the end of a template render, with the template's
// description, name, output filter and run-after command. A plain value,
// copied by every user.
class Template {
public:
    Template() = default;

    // Both readers expect a freshly constructed template; on failure they
    // throw VelmoraCore::Exceptions::Exception and leave it untouched. A
    // document larger than a template may be, nested too deeply, declaring
    // an entity or too costly to write back fails as one that does not
    // parse (see XmlDocumentLimits), and so does one that the library
    // beneath fails to read, for want of memory or otherwise. The file
    // reader opens only a regular file, links followed, and fails on a file
    // whose bytes do not decode (see XmlFileText).
    void read(QFile& file);
    void read(QString xml);
    // Fills the fields from a parsed document; warns, never throws.
    void parse(QDomDocument document);

    const QMap<QString, QString>& getPrimitives() const { return primitives; }
    QString getDescription() const { return description; }
    QString getName() const { return name; }
    QString getDefaultExtension() const { return defaultExtension; }
    QString getFullText() const { return fullText; }
    QString getRunAfter() const { return runAfter; }

private:
    // Parses `xml`, a file's decoded text or a text, within the document
    // bounds and takes its text and fields, all of them or none. Gives
    // where and why it failed, as both readers report it, or nothing.
    QString readDocument(const QString& xml);

    // Key: the primitive's name, or name + "::" + type.
    QMap<QString, QString> primitives;
    QString description;
    QString name;
    QString defaultExtension;
    QString fullText;
    QString runAfter;
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
