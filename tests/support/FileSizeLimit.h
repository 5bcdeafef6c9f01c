#pragma once

#include <sys/resource.h>

namespace RamifexTest {

// Makes writes fail part of the way through, as on a full disk: files of
// this process cannot grow beyond `bytes` while the object lives. A write
// beyond the limit fails with "File too large" instead of ending the
// process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

} // namespace RamifexTest
