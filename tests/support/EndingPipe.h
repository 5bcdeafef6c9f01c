#pragma once

#include <QString>

#include <thread>

namespace RamifexTest {

// A named pipe for readers that must refuse it. A writer waits on it and
// leaves at once, so a reader that opens it the blocking way gets an empty
// pipe instead of waiting for ever: a test of such a reader fails instead of
// hanging.
class EndingPipe {
public:
    // Makes the pipe at `path`; ok() says whether it was made.
    explicit EndingPipe(const QString& path);
    // Opens the pipe once more for reading, so that a writer that no reader
    // met can leave.
    ~EndingPipe();

    EndingPipe(const EndingPipe&) = delete;
    EndingPipe& operator=(const EndingPipe&) = delete;

    bool ok() const { return made; }

private:
    QString path;
    bool made = false;
    std::thread writer;
};

} // namespace RamifexTest
