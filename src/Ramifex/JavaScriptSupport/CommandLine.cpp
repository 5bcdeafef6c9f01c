/*
 * Prepares command text in two independent steps: filling in %NAME% markers and cutting the text
 * into arguments.
 */
#include "Ramifex/JavaScriptSupport/CommandLine.h"

namespace Ramifex {
namespace JavaScriptSupport {

QString substituteEnvironment(QString text, const QStringList& environment)
{
    for (const QString& entry : environment) {
        const QStringList nameAndValue = entry.split(QLatin1Char('='));
        if (nameAndValue.size() != 2)
            continue;
        // Entries work on the result of those before them, so a value that itself holds the marker
        // of a later entry is expanded too.
        text.replace(QLatin1Char('%') + nameAndValue[0] + QLatin1Char('%'), nameAndValue[1]);
    }
    return text;
}

QStringList splitArguments(const QString& text)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    auto endArgument = [&] {
        if (!current.isEmpty())
            arguments << current;
        current.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(' ') && !quoted)
            endArgument();
        else
            current += c;
    }
    // The last argument has no blank behind it: a "b c" yields a at the blank and b c only here.
    endArgument();
    return arguments;
}

} // namespace JavaScriptSupport
} // namespace Ramifex
