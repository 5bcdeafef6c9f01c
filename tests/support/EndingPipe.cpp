#include "support/EndingPipe.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RamifexTest {

EndingPipe::EndingPipe(const QString& path) : path(path)
{
    const QByteArray name = QFile::encodeName(path);
    made = ::mkfifo(name.constData(), 0600) == 0;
    if (made)
        writer = std::thread([name] {
            // Blocks until some reader opens the pipe.
            const int descriptor = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            if (descriptor >= 0)
                ::close(descriptor);
        });
}

EndingPipe::~EndingPipe()
{
    if (!made)
        return;
    // Held open until the writer is gone, however late it came to the pipe.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (descriptor >= 0)
        ::close(descriptor);
}

} // namespace RamifexTest
