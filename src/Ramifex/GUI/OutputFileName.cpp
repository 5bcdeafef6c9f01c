/*
 * Cuts paths at the last dot of the file name and puts them together again with another extension
 * or number. The cutting is done by PathParts, while unique and isUsable also ask the file system.
 * Nothing here creates or reserves a file, so a name found free can be taken before it is used.
 */
#include "Ramifex/GUI/OutputFileName.h"

#include <QDir>
#include <QFileInfo>

namespace Ramifex {
namespace GUI {

namespace {

// A path cut into its folder part (with its trailing separator, as
// written), the name before the last dot and the extension from that dot.
struct PathParts {
    // "out.v2/img.tar.gz" gives "out.v2/", "img.tar" and ".gz".
    explicit PathParts(const QString& path)
    {
        const QString name = QFileInfo(path).fileName();
        folder = path.left(path.length() - name.length());
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        base = dot < 0 ? name : name.left(dot);
        extension = dot < 0 ? QString() : name.mid(dot);
    }

    QString folder;
    QString base;
    QString extension;
};

} // namespace

QString OutputFileName::withoutExtension(const QString& path)
{
    const PathParts parts(path);
    return parts.folder + parts.base;
}

QString OutputFileName::withExtension(const QString& path, const QString& extension)
{
    return withoutExtension(path) + QLatin1Char('.') + extension;
}

QString OutputFileName::unique(const QString& path)
{
    PathParts parts(path);
    int counter = 2;
    const int dash = parts.base.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        bool isNumber = false;
        const int number = parts.base.mid(dash + 1).toInt(&isNumber, 10);
        if (isNumber) {
            parts.base = parts.base.left(dash);
            // Counting starts at the name's own number: for a taken "img-7.png" the loop tries
            // that name once more and then "img-8.png".
            counter = number;
        }
    }
    QString candidate = path;
    while (QFileInfo::exists(candidate))
        candidate = QString("%1%2-%3%4").arg(parts.folder, parts.base).arg(counter++).arg(parts.extension);
    return candidate;
}

// An existing file passes too; asking about overwriting is left to the caller.
bool OutputFileName::isUsable(const QString& path)
{
    const QFileInfo info(path);
    return !info.fileName().isEmpty() && !info.isDir() && info.absoluteDir().exists();
}

} // namespace GUI
} // namespace Ramifex
