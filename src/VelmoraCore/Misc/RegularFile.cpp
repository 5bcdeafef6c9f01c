/*
 * The file is opened by descriptor first, and the QFile takes that descriptor over only after
 * fstat has shown a regular file. Until then each failing path has to close the descriptor itself;
 * afterwards closing the QFile closes it. isReadable goes through the same open and keeps only
 * whether the reason came back empty.
 */
#include "VelmoraCore/Misc/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VelmoraCore {
namespace Misc {
namespace RegularFile {

QString open(QFile& file)
{
    // Without O_NONBLOCK the open itself would wait for a pipe's writer.
    const int descriptor = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return QString::fromLocal8Bit(std::strerror(errno));

    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        // Taken before close, which may itself change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::close(descriptor);
        return reason;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return QStringLiteral("not a regular file");
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return file.errorString();
    }
    return QString();
}

bool isReadable(const QString& path)
{
    QFile file(path);
    const bool readable = open(file).isEmpty();
    file.close();
    return readable;
}

} // namespace RegularFile
} // namespace Misc
} // namespace VelmoraCore
