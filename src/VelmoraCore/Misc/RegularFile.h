#pragma once

#include <QFile>
#include <QString>

namespace VelmoraCore {
namespace Misc {

// Opens files that come from outside (scripts, templates) for reading only
// when they are regular files, links followed: opening a named pipe blocks
// until a writer comes, which may be never, and a device may have no end.
// The kind is asked of the file that was opened, not of its name, so nothing
// can be swapped in between the look and the open.
namespace RegularFile {

// Opens `file` (named by its fileName()) read-only. Returns an empty text
// when it is open; otherwise why it is not ("not a regular file" or the
// system's reason), and `file` stays closed.
QString open(QFile& file);

// Whether `path` names a regular file, links followed, that can be opened
// for reading now; for listings that show only what can be read.
bool isReadable(const QString& path);

} // namespace RegularFile
} // namespace Misc
} // namespace VelmoraCore
