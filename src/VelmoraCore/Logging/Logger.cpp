#include "VelmoraCore/Logging/Logger.h"

namespace VelmoraCore {
namespace Logging {

QVector<Logger*> Logger::loggers;

Logger::Logger()
{
    loggers.append(this);
}

Logger::~Logger()
{
    for (int i = loggers.size() - 1; i >= 0; --i) {
        if (loggers[i] == this)
            loggers.remove(i);
    }
}

} // namespace Logging
} // namespace VelmoraCore
