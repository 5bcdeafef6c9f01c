/*
 * Counts under one mutex and lets a thread sleep until the count reaches its target, a reset
 * happens or the time runs out.
 */
#include "VelmoraCore/GLEngine/WorkerSync.h"

#include <QMutexLocker>

namespace VelmoraCore {
namespace GLEngine {

int WorkerSync::increment()
{
    QMutexLocker lock(&mutex);
    const int result = ++count;
    if (result >= wakeAt)
        condition.wakeAll();
    return result;
}

void WorkerSync::reset(int value)
{
    QMutexLocker lock(&mutex);
    count = value;
    condition.wakeAll();
}

int WorkerSync::value() const
{
    QMutexLocker lock(&mutex);
    return count;
}

int WorkerSync::waitUntil(int target, unsigned long timeoutMs)
{
    QMutexLocker lock(&mutex);
    if (count < target) {
        wakeAt = target;
        // Gives up the mutex while asleep. A reset or the timeout ends the wait too, so the count
        // returned may be below `target`.
        condition.wait(&mutex, timeoutMs);
        wakeAt = std::numeric_limits<int>::max();
    }
    return count;
}

} // namespace GLEngine
} // namespace VelmoraCore
