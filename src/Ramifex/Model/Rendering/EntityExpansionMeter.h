#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace Ramifex {
namespace Model {
namespace Rendering {

// Tells whether the entity references of an XML document would grow its
// text beyond a limit, reading the declarations of its internal DTD subset
// and never expanding a reference in the document itself. The XML reader
// caps only entities nested in entities: one large entity used many times,
// or a parameter entity repeated inside the DTD, takes it gigabytes and
// minutes before it fails, and thousands of declarations take it as long.
// The meter errs on the large side (a name declared twice counts with both
// values, a reference counts wherever it stands), and it refuses a DTD it
// cannot follow rather than guess.
class EntityExpansionMeter {
public:
    explicit EntityExpansionMeter(qint64 limit);

    // True when the document keeps within the limits; otherwise
    // failureOffset() and failureReason() say where and why.
    bool measure(const QString& document);

    int failureOffset() const { return refusalOffset; }
    QString failureReason() const { return refusalReason; }

private:
    // A text being read: the document, or the replacement text of a
    // parameter entity that the DTD refers to.
    struct Source {
        const QString& text;
        int position;
        int nesting;
    };

    int findDocumentTypeDeclaration(const QString& document) const;
    void readDocumentTypeDeclaration(Source& source);
    void readInternalSubset(Source& source);
    void readMarkupDeclaration(Source& source);
    void readEntityDeclaration(Source& source);
    void readOtherDeclaration(Source& source);
    void readParameterReference(Source& source);
    QString replacementText(const QString& literal, int nesting);
    void insertParameterEntity(const QString& name, QString& text, int nesting);
    void measureBody(const QString& document, int start);
    qint64 expandedSize(const QString& name);

    void charge(qint64 characters);
    void markTopLevel(const Source& source);

    const qint64 limit;
    qint64 expansion = 0;
    // Where in the document the construct being read starts; a refusal
    // inside a parameter entity's text is reported at its reference.
    int topLevelPosition = 0;
    int declarations = 0;
    QHash<QString, QString> generalEntities;
    QHash<QString, QString> parameterEntities;
    // General entities referred to from declarations other than entities
    // (attribute defaults); they count once the DTD has been read.
    QStringList referencesInDeclarations;
    QHash<QString, qint64> expandedSizes;

    int refusalOffset = 0;
    QString refusalReason;
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
