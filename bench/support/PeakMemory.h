#pragma once

#include <sys/resource.h>

// The most memory the process has held so far (its peak resident size), in
// kilobytes.
inline long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
