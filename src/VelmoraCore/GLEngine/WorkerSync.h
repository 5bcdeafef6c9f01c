#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <limits>

namespace VelmoraCore {
namespace GLEngine {

// A counter shared by the ray tracer's threads: the jobs handed out, or the
// jobs finished. A thread may wait for it to reach a target.
class WorkerSync {
public:
    // Adds one and returns the new count.
    int increment();
    void reset(int value);
    int value() const;
    // Waits at most `timeoutMs` for the count to reach `target` and returns
    // the count. The wait holds the counter's own mutex, so a change made
    // just before it starts is not lost.
    int waitUntil(int target, unsigned long timeoutMs);

private:
    int count = 0;
    // The target of the thread waiting, if any. Only reaching it wakes the
    // waiter: waking it for every finished job would have the workers queue
    // on the mutex behind it.
    int wakeAt = std::numeric_limits<int>::max();
    mutable QMutex mutex;
    QWaitCondition condition;
};

} // namespace GLEngine
} // namespace VelmoraCore
