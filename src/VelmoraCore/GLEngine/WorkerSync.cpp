#include "VelmoraCore/GLEngine/WorkerSync.h"

#include <QMutexLocker>

namespace VelmoraCore {
namespace GLEngine {

int WorkerSync::increment()
{
    QMutexLocker lock(&mutex);
    const int result = ++count;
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

int WorkerSync::waitForChange(int seen, unsigned long timeoutMs)
{
    QMutexLocker lock(&mutex);
    if (count == seen)
        condition.wait(&mutex, timeoutMs);
    return count;
}

} // namespace GLEngine
} // namespace VelmoraCore
