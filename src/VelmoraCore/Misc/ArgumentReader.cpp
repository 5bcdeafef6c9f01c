/*
 * Splits a text at its separator and converts one token per read, in the order the caller chains
 * the reads. Each read goes through nextToken, which shortens `rest` and counts the token. Failed
 * conversions meet in warnNotA, which logs them and keeps the first reason for a later
 * warnRefused.
 */
#include "VelmoraCore/Misc/ArgumentReader.h"

#include "VelmoraCore/Logging/Logging.h"

using namespace VelmoraCore::Logging;

namespace VelmoraCore {
namespace Misc {

ArgumentReader::ArgumentReader(QString text, QChar separator)
    : separator(separator), fullText(text), rest(text)
{
}

QString ArgumentReader::nextToken()
{
    // Counted before the search, so the warnings number values from 1.
    ++count;
    const int at = rest.indexOf(separator);
    QString token;
    // The last token has no separator after it. Once the text is used up, further calls land here
    // too and return empty tokens.
    if (at < 0) {
        token = rest;
        rest.clear();
    } else {
        token = rest.left(at);
        // Skips the separator itself: "1,,3" gives "1", "" and "3".
        rest = rest.mid(at + 1);
    }
    if (token.isEmpty())
        WARNING(QString("Expected argument number %1 for %2").arg(count).arg(fullText));
    return token;
}

void ArgumentReader::warnRefused(const QString& key, const QString& value, const QString& kept) const
{
    warnIgnored(key, value, failures > 0 ? firstFailure : QStringLiteral("out of range"), kept);
}

void ArgumentReader::warnOutOfRange(const QString& key, const QString& value, const QString& kept)
{
    warnIgnored(key, value, QStringLiteral("out of range"), kept);
}

void ArgumentReader::warnIgnored(const QString& key, const QString& value, const QString& why, const QString& kept)
{
    // One arg call fills all four places at once, so a "%1" inside the user's value stays as it
    // is.
    WARNING(QString("Ignoring %1 %2: %3. Keeping %4.").arg(key, value, why, kept));
}

void ArgumentReader::warnNotA(const QString& kind, const QString& token, const QString& plainKind)
{
    // Reading "4,,x" as three integers keeps "value 2 is missing"; the "x" only raises `failures`
    // to 2.
    if (failures++ == 0)
        firstFailure = token.isEmpty() ? QString("value %1 is missing").arg(count)
                                       : QString("%1 is not %2").arg(token, plainKind);
    WARNING(QString("Expected argument number %1 to be %2. Found: %3").arg(count).arg(kind).arg(token));
}

template <typename T, typename Convert>
ArgumentReader& ArgumentReader::readNumber(T& out, Convert convert, const char* kind, const char* plainKind)
{
    const QString token = nextToken();
    bool ok = false;
    // Assigned before `ok` is checked, so a failed read overwrites the caller's default, while
    // readBool leaves it alone.
    out = convert(token, &ok);
    if (!ok)
        warnNotA(kind, token, plainKind);
    return *this;
}

ArgumentReader& ArgumentReader::readInt(int& out)
{
    return readNumber(out, [](const QString& t, bool* ok) { return t.toInt(ok); }, "an integer", "an integer");
}

ArgumentReader& ArgumentReader::readDouble(double& out)
{
    return readNumber(out, [](const QString& t, bool* ok) { return t.toDouble(ok); }, "an double", "a number");
}

ArgumentReader& ArgumentReader::readFloat(float& out)
{
    return readNumber(out, [](const QString& t, bool* ok) { return t.toFloat(ok); }, "an float", "a number");
}

ArgumentReader& ArgumentReader::readBool(bool& out)
{
    const QString token = nextToken();
    // Case is ignored but spaces are not: "TRUE" reads, " true" is refused.
    const QString word = token.toLower();
    if (word == "true")
        out = true;
    else if (word == "false")
        out = false;
    else
        warnNotA("either true or false", token, QStringLiteral("true or false"));
    return *this;
}

} // namespace Misc
} // namespace VelmoraCore
