#include "Ramifex/Model/Rendering/EntityExpansionMeter.h"

#include <QSet>

#include <vector>

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

// The XML reader itself gives up after two levels of parameter entities;
// a little more room keeps the meter from refusing what the reader reads.
const int maximumNesting = 8;
// The reader looks for every entity's name in every other entity's value
// as each is declared: some thousands of declarations take it seconds,
// twenty thousand most of a minute.
const int maximumDeclarations = 1000;

struct Refusal {
    QString reason;
};

[[noreturn]] void refuse(const QString& reason)
{
    throw Refusal{reason};
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Wider than XML's name characters outside ASCII, so that no name the
// reader accepts is cut short.
bool isNameChar(QChar c)
{
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':')
           || c == QLatin1Char('.') || c == QLatin1Char('-');
}

bool startsWithAt(const QString& text, int position, QLatin1String word)
{
    return text.midRef(position, word.size()) == word;
}

void skipSpace(const QString& text, int& position)
{
    while (position < text.size() && isSpace(text[position]))
        ++position;
}

void requireSpace(const QString& text, int position)
{
    if (position >= text.size() || !isSpace(text[position]))
        refuse(QStringLiteral("unreadable document type declaration"));
}

QString readName(const QString& text, int& position)
{
    const int start = position;
    while (position < text.size() && isNameChar(text[position]))
        ++position;
    if (position == start)
        refuse(QStringLiteral("unreadable document type declaration"));
    return text.mid(start, position - start);
}

bool isQuote(const QString& text, int position)
{
    return position < text.size() && (text[position] == QLatin1Char('"') || text[position] == QLatin1Char('\''));
}

QString readQuoted(const QString& text, int& position)
{
    if (!isQuote(text, position))
        refuse(QStringLiteral("unreadable document type declaration"));
    const int end = text.indexOf(text[position], position + 1);
    if (end < 0)
        refuse(QStringLiteral("unterminated literal in the document type declaration"));
    const QString literal = text.mid(position + 1, end - position - 1);
    position = end + 1;
    return literal;
}

// The name of a reference "&name;" or "%name;" starting at `position`, with
// `end` just past it; empty when none starts there. Character references
// ("&#38;") are not entity references.
QString referenceAt(const QString& text, int position, QChar mark, int& end)
{
    if (position >= text.size() || text[position] != mark)
        return QString();
    int after = position + 1;
    while (after < text.size() && isNameChar(text[after]))
        ++after;
    if (after == position + 1 || after >= text.size() || text[after] != QLatin1Char(';'))
        return QString();
    end = after + 1;
    return text.mid(position + 1, after - position - 1);
}

template <class Visit>
void forEachReference(const QString& text, int from, QChar mark, Visit visit)
{
    for (int position = text.indexOf(mark, from); position >= 0; position = text.indexOf(mark, position + 1)) {
        int end = 0;
        const QString name = referenceAt(text, position, mark, end);
        if (!name.isEmpty())
            visit(name, position);
    }
}

// "&#65;" or "&#x41;" at `position` as its character, with `end` past it;
// empty when there is no well-formed character reference.
QString characterReferenceAt(const QString& text, int position, int& end)
{
    if (!startsWithAt(text, position, QLatin1String("&#")))
        return QString();
    const int semicolon = text.indexOf(QLatin1Char(';'), position + 2);
    if (semicolon < 0)
        return QString();
    const bool hex = text.midRef(position + 2, 1) == QLatin1String("x");
    const int digits = position + (hex ? 3 : 2);
    bool ok = false;
    const uint code = text.midRef(digits, semicolon - digits).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code > 0x10FFFF)
        return QString();
    end = semicolon + 1;
    return QString::fromUcs4(&code, 1);
}

} // namespace

EntityExpansionMeter::EntityExpansionMeter(qint64 limit) : limit(limit) {}

bool EntityExpansionMeter::measure(const QString& document)
{
    try {
        const int declaration = findDocumentTypeDeclaration(document);
        if (declaration < 0)
            return true;
        Source source{document, declaration, 0};
        readDocumentTypeDeclaration(source);
        topLevelPosition = declaration;
        for (const QString& name : referencesInDeclarations)
            charge(expandedSize(name));
        if (!generalEntities.isEmpty())
            measureBody(document, source.position);
        return true;
    } catch (const Refusal& refusal) {
        refusalOffset = topLevelPosition;
        refusalReason = refusal.reason;
        return false;
    }
}

// The declaration may follow only the XML declaration, comments, processing
// instructions and white space; -1 when the document has none.
int EntityExpansionMeter::findDocumentTypeDeclaration(const QString& document) const
{
    int position = document.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (;;) {
        skipSpace(document, position);
        QLatin1String end;
        if (startsWithAt(document, position, QLatin1String("<?")))
            end = QLatin1String("?>");
        else if (startsWithAt(document, position, QLatin1String("<!--")))
            end = QLatin1String("-->");
        else
            return startsWithAt(document, position, QLatin1String("<!DOCTYPE")) ? position : -1;
        const int found = document.indexOf(end, position + 2);
        if (found < 0)
            return -1;
        position = found + end.size();
    }
}

void EntityExpansionMeter::readDocumentTypeDeclaration(Source& source)
{
    const QString& text = source.text;
    int& position = source.position;
    markTopLevel(source);
    position += 9;
    requireSpace(text, position);
    skipSpace(text, position);
    readName(text, position);
    skipSpace(text, position);
    const bool isPublic = startsWithAt(text, position, QLatin1String("PUBLIC"));
    if (isPublic || startsWithAt(text, position, QLatin1String("SYSTEM"))) {
        position += 6;
        for (int literals = isPublic ? 2 : 1; literals > 0; --literals) {
            skipSpace(text, position);
            readQuoted(text, position);
        }
        skipSpace(text, position);
    }
    if (text.midRef(position, 1) == QLatin1String("[")) {
        ++position;
        readInternalSubset(source);
        skipSpace(text, position);
    }
    if (text.midRef(position, 1) != QLatin1String(">"))
        refuse(QStringLiteral("unreadable document type declaration"));
    ++position;
}

// Reads declarations up to the closing "]" of the document's subset, or to
// the end of a parameter entity's text.
void EntityExpansionMeter::readInternalSubset(Source& source)
{
    const QString& text = source.text;
    int& position = source.position;
    for (;;) {
        skipSpace(text, position);
        if (position >= text.size()) {
            if (source.nesting > 0)
                return;
            refuse(QStringLiteral("document type declaration without its end"));
        }
        markTopLevel(source);
        const QChar next = text[position];
        if (next == QLatin1Char(']') && source.nesting == 0) {
            ++position;
            return;
        }
        if (next == QLatin1Char('%'))
            readParameterReference(source);
        else if (next == QLatin1Char('<'))
            readMarkupDeclaration(source);
        else
            refuse(QStringLiteral("unexpected text in the document type declaration"));
    }
}

void EntityExpansionMeter::readMarkupDeclaration(Source& source)
{
    const QString& text = source.text;
    int& position = source.position;
    for (const auto& skipped : {std::make_pair(QLatin1String("<!--"), QLatin1String("-->")),
                                std::make_pair(QLatin1String("<?"), QLatin1String("?>"))}) {
        if (!startsWithAt(text, position, skipped.first))
            continue;
        const int end = text.indexOf(skipped.second, position + skipped.first.size());
        if (end < 0)
            refuse(QStringLiteral("unterminated comment or processing instruction in the document type declaration"));
        position = end + skipped.second.size();
        return;
    }
    if (startsWithAt(text, position, QLatin1String("<!ENTITY")))
        readEntityDeclaration(source);
    else if (startsWithAt(text, position, QLatin1String("<!ELEMENT"))
             || startsWithAt(text, position, QLatin1String("<!ATTLIST"))
             || startsWithAt(text, position, QLatin1String("<!NOTATION")))
        readOtherDeclaration(source);
    else
        refuse(QStringLiteral("unknown declaration in the document type declaration"));
}

void EntityExpansionMeter::readEntityDeclaration(Source& source)
{
    const QString& text = source.text;
    int& position = source.position;
    position += 8;
    requireSpace(text, position);
    skipSpace(text, position);
    const bool parameter = text.midRef(position, 1) == QLatin1String("%");
    if (parameter) {
        ++position;
        requireSpace(text, position);
        skipSpace(text, position);
    }
    const QString name = readName(text, position);
    requireSpace(text, position);
    skipSpace(text, position);
    QString value;
    if (isQuote(text, position)) {
        value = replacementText(readQuoted(text, position), source.nesting);
    } else {
        // An external entity: its identifiers name a resource the reader
        // never fetches, so it adds nothing.
        while (position < text.size() && text[position] != QLatin1Char('>'))
            isQuote(text, position) ? void(readQuoted(text, position)) : void(++position);
    }
    skipSpace(text, position);
    if (text.midRef(position, 1) != QLatin1String(">"))
        refuse(QStringLiteral("unreadable entity declaration"));
    ++position;
    if (++declarations > maximumDeclarations)
        refuse(QStringLiteral("more than %1 entity declarations").arg(maximumDeclarations));
    // A name declared twice keeps both values: whichever the reader takes,
    // the count is not too small.
    (parameter ? parameterEntities : generalEntities)[name] += value;
}

// Element, attribute-list and notation declarations define no entity, but
// an attribute default may refer to one.
void EntityExpansionMeter::readOtherDeclaration(Source& source)
{
    const QString& text = source.text;
    int& position = source.position;
    const int start = position;
    position += 2;
    while (position < text.size() && text[position] != QLatin1Char('>'))
        isQuote(text, position) ? void(readQuoted(text, position)) : void(++position);
    if (position >= text.size())
        refuse(QStringLiteral("unterminated declaration in the document type declaration"));
    ++position;
    const QString declaration = text.mid(start, position - start);
    forEachReference(declaration, 0, QLatin1Char('&'),
                     [this](const QString& name, int) { referencesInDeclarations << name; });
    forEachReference(declaration, 0, QLatin1Char('%'), [this](const QString& name, int) {
        charge(parameterEntities.value(name).size());
    });
}

// A parameter entity between declarations: its text is read as more
// declarations, which may declare further entities.
void EntityExpansionMeter::readParameterReference(Source& source)
{
    int end = 0;
    const QString name = referenceAt(source.text, source.position, QLatin1Char('%'), end);
    if (name.isEmpty())
        refuse(QStringLiteral("unreadable parameter entity reference"));
    source.position = end;
    if (!parameterEntities.contains(name))
        return;
    if (source.nesting >= maximumNesting)
        refuse(QStringLiteral("parameter entities nested too deeply"));
    // A copy: the declarations read from it may change the table.
    const QString declarations = parameterEntities.value(name);
    charge(declarations.size());
    Source inner{declarations, 0, source.nesting + 1};
    readInternalSubset(inner);
}

// An entity's value as the reader stores it: character references are
// replaced and parameter entities inserted, general entities stay
// references until the entity is used.
QString EntityExpansionMeter::replacementText(const QString& literal, int nesting)
{
    QString text;
    for (int position = 0; position < literal.size();) {
        int end = 0;
        const QString character = characterReferenceAt(literal, position, end);
        if (!character.isEmpty()) {
            text += character;
            position = end;
            continue;
        }
        const QString parameter = referenceAt(literal, position, QLatin1Char('%'), end);
        if (!parameter.isEmpty() && parameterEntities.contains(parameter)) {
            insertParameterEntity(parameter, text, nesting + 1);
            position = end;
            continue;
        }
        text += literal[position++];
    }
    return text;
}

void EntityExpansionMeter::insertParameterEntity(const QString& name, QString& text, int nesting)
{
    if (nesting > maximumNesting)
        refuse(QStringLiteral("parameter entities nested too deeply"));
    const QString value = parameterEntities.value(name);
    charge(value.size());
    for (int position = 0; position < value.size();) {
        int end = 0;
        const QString inner = referenceAt(value, position, QLatin1Char('%'), end);
        if (!inner.isEmpty() && parameterEntities.contains(inner)) {
            insertParameterEntity(inner, text, nesting + 1);
            position = end;
        } else {
            text += value[position++];
        }
    }
}

// Every general entity reference after the DTD, in content and attribute
// values alike (and, to err on the large side, in comments and CDATA).
void EntityExpansionMeter::measureBody(const QString& document, int start)
{
    forEachReference(document, start, QLatin1Char('&'), [this](const QString& name, int offset) {
        if (!generalEntities.contains(name))
            return;
        topLevelPosition = offset;
        charge(expandedSize(name));
    });
}

// Entities refer to one another to any depth, so the sizes are summed with
// an explicit stack. An entity that refers back to itself never ends and
// counts as too large; sums stop just above the limit.
qint64 EntityExpansionMeter::expandedSize(const QString& name)
{
    struct Pending {
        QString name;
        QStringList references;
        int next;
        qint64 size;
    };
    const qint64 tooLarge = limit + 1;
    auto pending = [this](const QString& entity) {
        const QString text = generalEntities.value(entity);
        QStringList references;
        forEachReference(text, 0, QLatin1Char('&'), [&](const QString& reference, int) {
            if (generalEntities.contains(reference))
                references << reference;
        });
        return Pending{entity, references, 0, text.size()};
    };
    if (expandedSizes.contains(name))
        return expandedSizes.value(name);
    QSet<QString> open{name};
    std::vector<Pending> stack{pending(name)};
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next < top.references.size()) {
            const QString reference = top.references[top.next++];
            if (expandedSizes.contains(reference)) {
                top.size = qMin(top.size + expandedSizes.value(reference), tooLarge);
            } else if (open.contains(reference)) {
                top.size = tooLarge;
            } else {
                open.insert(reference);
                stack.push_back(pending(reference));
            }
            continue;
        }
        const qint64 size = qMin(top.size, tooLarge);
        expandedSizes.insert(top.name, size);
        open.remove(top.name);
        stack.pop_back();
        if (!stack.empty())
            stack.back().size = qMin(stack.back().size + size, tooLarge);
    }
    return expandedSizes.value(name);
}

void EntityExpansionMeter::charge(qint64 characters)
{
    expansion += characters;
    if (expansion > limit)
        refuse(QStringLiteral("entity references expand to more than %1 characters").arg(limit));
}

void EntityExpansionMeter::markTopLevel(const Source& source)
{
    if (source.nesting == 0)
        topLevelPosition = source.position;
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
