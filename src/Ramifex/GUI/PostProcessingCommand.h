#pragma once

#include <QString>
#include <QStringList>

namespace Ramifex {
namespace GUI {

// The command that the template export runs after writing its output. The
// command line is split into program and arguments before anything is
// substituted, and the program is started without a shell, so a file name
// or an environment value can never add, split or regroup arguments.
class PostProcessingCommand {
public:
    // Splits the line (blanks separate, double quotes group and are
    // dropped; two blanks in a row give an empty argument), then replaces
    // "$FILE" by `filePath` and each %NAME% of an environment entry
    // "NAME=value" by its value, in one pass over every token.
    PostProcessingCommand(const QString& commandLine, const QString& filePath, const QStringList& environment);

    QString getProgram() const { return program; }
    QStringList getArguments() const { return arguments; }
    // The folder of the program; relative names resolve against the current
    // directory.
    QString getWorkingDirectory() const;

    // Logs the command and starts it detached; nothing waits for it.
    bool startDetached() const;

private:
    QString program;
    QStringList arguments;
};

} // namespace GUI
} // namespace Ramifex
