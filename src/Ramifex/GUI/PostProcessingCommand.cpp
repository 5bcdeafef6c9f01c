#include "Ramifex/GUI/PostProcessingCommand.h"

#include "VelmoraCore/Logging/Logging.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>

using namespace VelmoraCore::Logging;

namespace Ramifex {
namespace GUI {

namespace {

const QString filePlaceholder = QStringLiteral("$FILE");

// Program first, then the arguments.
QStringList splitCommandLine(const QString& line)
{
    QStringList tokens;
    QString current;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(' ') && !quoted) {
            tokens << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

// Only entries of exactly one "=" take part, as a value holding "=" cannot
// be told from a name holding one.
QHash<QString, QString> environmentValues(const QStringList& environment)
{
    QHash<QString, QString> values;
    for (const QString& entry : environment) {
        const QStringList parts = entry.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (parts.size() == 2 && !parts[0].isEmpty())
            values.insert(parts[0], parts[1]);
    }
    return values;
}

// One pass: what is put in is never searched again.
QString substitute(const QString& token, const QString& filePath, const QHash<QString, QString>& environment)
{
    QString result;
    int i = 0;
    while (i < token.length()) {
        if (token.midRef(i, filePlaceholder.length()) == filePlaceholder) {
            result += filePath;
            i += filePlaceholder.length();
            continue;
        }
        if (token.at(i) == QLatin1Char('%')) {
            const int close = token.indexOf(QLatin1Char('%'), i + 1);
            const QString name = close < 0 ? QString() : token.mid(i + 1, close - i - 1);
            if (environment.contains(name)) {
                result += environment.value(name);
                i = close + 1;
                continue;
            }
        }
        result += token.at(i++);
    }
    return result;
}

} // namespace

PostProcessingCommand::PostProcessingCommand(const QString& commandLine, const QString& filePath,
                                             const QStringList& environment)
{
    const QHash<QString, QString> values = environmentValues(environment);
    QStringList tokens = splitCommandLine(commandLine);
    for (QString& token : tokens)
        token = substitute(token, filePath, values);
    if (!tokens.isEmpty())
        program = tokens.takeFirst();
    arguments = tokens;
}

QString PostProcessingCommand::getWorkingDirectory() const
{
    return QFileInfo(program).absolutePath();
}

bool PostProcessingCommand::startDetached() const
{
    INFO("Post-processed text: " + (QStringList(program) + arguments).join(QLatin1Char(' ')));
    INFO("Command: " + program);
    INFO("Args: " + arguments.join(QLatin1Char(' ')));
    INFO("Working Directory: " + getWorkingDirectory());
    if (QProcess::startDetached(program, arguments, getWorkingDirectory())) {
        INFO("Started process");
        return true;
    }
    WARNING("Failed to start process");
    return false;
}

} // namespace GUI
} // namespace Ramifex
