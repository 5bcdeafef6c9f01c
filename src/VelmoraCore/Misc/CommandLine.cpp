/*
 * Cuts a command line into words and fills variables into one word at a time. Call split first and
 * substitute on its results: substitute returns a single word, whatever blanks or quotes the
 * inserted value holds. environmentValues builds the table that substitute looks names up in.
 */
#include "VelmoraCore/Misc/CommandLine.h"

namespace VelmoraCore {
namespace Misc {
namespace CommandLine {

QStringList split(const QString& line, EmptyWords emptyWords)
{
    QStringList words;
    QString current;
    bool quoted = false;
    auto endWord = [&] {
        // Drop also discards a quoted empty pair, since only the collected text is tested.
        if (emptyWords == EmptyWords::Keep || !current.isEmpty())
            words << current;
        current.clear();
    };
    for (const QChar c : line) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(' ') && !quoted)
            endWord();
        else
            current += c;
    }
    // A line's trailing blank ends its last word; it starts no empty one.
    if (!current.isEmpty())
        words << current;
    return words;
}

QHash<QString, QString> environmentValues(const QStringList& environment)
{
    QHash<QString, QString> values;
    for (const QString& entry : environment) {
        // Empty parts are kept so that "NAME=" still counts as a name with an empty value.
        const QStringList parts = entry.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (parts.size() == 2 && !parts[0].isEmpty())
            values.insert(parts[0], parts[1]);
    }
    return values;
}

QString substitute(const QString& word, const QHash<QString, QString>& environment, const QString& placeholder,
                   const QString& replacement)
{
    QString result;
    int i = 0;
    while (i < word.length()) {
        if (!placeholder.isEmpty() && word.midRef(i, placeholder.length()) == placeholder) {
            result += replacement;
            i += placeholder.length();
            continue;
        }
        if (word.at(i) == QLatin1Char('%')) {
            const int close = word.indexOf(QLatin1Char('%'), i + 1);
            // An unclosed % gives an empty name, which environmentValues never stores, so the sign
            // is copied as it stands.
            const QString name = close < 0 ? QString() : word.mid(i + 1, close - i - 1);
            if (environment.contains(name)) {
                result += environment.value(name);
                i = close + 1;
                continue;
            }
        }
        // After an unknown name only its first % is copied, and the next may open another name:
        // with only B known, %A%B% becomes %A and then B's value.
        result += word.at(i++);
    }
    return result;
}

} // namespace CommandLine
} // namespace Misc
} // namespace VelmoraCore
