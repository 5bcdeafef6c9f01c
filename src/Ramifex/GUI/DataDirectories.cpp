#include "Ramifex/GUI/DataDirectories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "VelmoraCore/Logging/Logging.h"

namespace Ramifex {
namespace GUI {

const QString DataDirectories::NotFound = "[not found]";

QString DataDirectories::findDirectory(const QStringList& candidates)
{
    QStringList tried;
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.exists())
            return candidate;
        tried << info.absoluteFilePath();
    }
    VelmoraCore::Logging::WARNING("Could not locate directory in: " + tried.join(",") + ".");
    return NotFound;
}

QStringList DataDirectories::candidates(const QString& name)
{
    return candidates(name, QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QStringList DataDirectories::candidates(const QString& name, const QString& programDirectory)
{
    // The current folder before the program's own: started from a checkout,
    // the program then opens and saves the checkout's files, not the build's
    // copies of them.
    QStringList found{"/usr/share/ramifex/" + name, name};
    if (!programDirectory.isEmpty()) {
        const QDir program(programDirectory);
        // An install keeps the data in PREFIX/share/ramifex beside PREFIX/bin.
        found << QDir::cleanPath(program.absoluteFilePath("../share/ramifex/" + name));
        // A build places it beside the program.
        found << program.absoluteFilePath(name);
    }
    return found;
}

QStringList DataDirectories::miscCandidates()
{
    return candidates("Misc");
}

QStringList DataDirectories::examplesCandidates()
{
    return candidates("Examples");
}

} // namespace GUI
} // namespace Ramifex
