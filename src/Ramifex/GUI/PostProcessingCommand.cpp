/*
 * Turns one command line into a program with arguments and starts it as a process of its own. The
 * constructor does all the splitting and substituting, so the getters and startDetached work on
 * finished values. The working directory is derived from the program's path at each call.
 */
#include "Ramifex/GUI/PostProcessingCommand.h"

#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Misc/CommandLine.h"

#include <QFileInfo>
#include <QProcess>

using namespace VelmoraCore::Logging;
namespace CommandLine = VelmoraCore::Misc::CommandLine;

namespace Ramifex {
namespace GUI {

namespace {
const QString filePlaceholder = QStringLiteral("$FILE");
} // namespace

PostProcessingCommand::PostProcessingCommand(const QString& commandLine, const QString& filePath,
                                             const QStringList& environment)
{
    const QHash<QString, QString> values = CommandLine::environmentValues(environment);
    QStringList tokens = CommandLine::split(commandLine, CommandLine::EmptyWords::Keep);
    for (QString& token : tokens)
        token = CommandLine::substitute(token, values, filePlaceholder, filePath);
    // takeFirst needs a token to take; an empty list leaves program and arguments empty.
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
    // True means that the process was started; its exit code is not seen here.
    if (QProcess::startDetached(program, arguments, getWorkingDirectory())) {
        INFO("Started process");
        return true;
    }
    WARNING("Failed to start process");
    return false;
}

} // namespace GUI
} // namespace Ramifex
