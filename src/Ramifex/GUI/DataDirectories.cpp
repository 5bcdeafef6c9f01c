#include "Ramifex/GUI/DataDirectories.h"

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

QStringList DataDirectories::miscCandidates()
{
    return {"/usr/share/ramifex/Misc", "Misc"};
}

QStringList DataDirectories::examplesCandidates()
{
    return {"/usr/share/ramifex/Examples", "Examples"};
}

} // namespace GUI
} // namespace Ramifex
