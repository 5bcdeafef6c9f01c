#pragma once

#include <QMutex>
#include <QWaitCondition>

namespace VelmoraCore {
namespace GLEngine {

// A counter shared by the ray tracer's threads: the jobs handed out, or the
// jobs finished. Every change wakes the waiting thread.
class WorkerSync {
public:
    // Adds one and returns the new count.
    int increment();
    void reset(int value);
    int value() const;
    // Waits at most `timeoutMs` for the count to differ from `seen` and
    // returns the count. The wait holds the counter's own mutex, so a change
    // made just before it starts is not lost.
    int waitForChange(int seen, unsigned long timeoutMs);

private:
    int count = 0;
    mutable QMutex mutex;
    QWaitCondition condition;
};

} // namespace GLEngine
} // namespace VelmoraCore
