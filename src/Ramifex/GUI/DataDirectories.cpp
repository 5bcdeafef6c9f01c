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
    QStringList found{"/usr/share/ramifex/" + name};
    // The build places the data beside the program, so that it is found
    // from whatever folder the program was started.
    if (QCoreApplication::instance())
        found << QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
    found << name;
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
