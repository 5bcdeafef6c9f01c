/*
 * Each logger enters the shared registry on construction and leaves it on destruction.
 */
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
    loggers.removeAll(this);
}

} // namespace Logging
} // namespace VelmoraCore
