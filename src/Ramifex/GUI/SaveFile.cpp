#include "Ramifex/GUI/SaveFile.h"

#include <cerrno>

namespace Ramifex {
namespace GUI {

SaveFile::SaveFile(const QString& fileName) : file(fileName) {}

bool SaveFile::write(QIODevice::OpenMode mode, const Fill& fill)
{
    if (!file.open(mode)) {
        keepReason(QString());
        return false;
    }
    // From here on a system error can only come from the writing.
    errno = 0;
    QString writerReason;
    if (!fill(file, writerReason))
        return fail(writerReason);
    // Flushed first, since a write that fails within the commit has lost its
    // reason by the time the commit returns.
    if (!file.flush())
        return fail();
    if (!file.commit()) {
        keepReason(QString());
        return false;
    }
    return true;
}

bool SaveFile::fail(const QString& writerReason)
{
    keepReason(writerReason);
    file.cancelWriting();
    return false;
}

void SaveFile::keepReason(const QString& writerReason)
{
    // Read first: any later call into the system may overwrite it.
    const int systemError = errno;
    // A write that stopped part of the way through leaves the file without
    // an error text; only the system's error number then tells why.
    const QString unknown = QIODevice::tr("Unknown error");
    const QString fileReason = file.error() != QFileDevice::NoError ? file.errorString() : unknown;
    if (fileReason != unknown)
        reason = fileReason;
    else if (systemError != 0)
        reason = qt_error_string(systemError);
    else if (!writerReason.isEmpty())
        reason = writerReason;
    else
        reason = unknown;
}

} // namespace GUI
} // namespace Ramifex
