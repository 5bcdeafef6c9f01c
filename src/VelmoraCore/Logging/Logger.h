#pragma once

#include <QString>
#include <QVector>

namespace VelmoraCore {
namespace Logging {

enum LogLevel : int {
    DebugLevel = 1,
    TimingLevel = 2,
    InfoLevel = 3,
    WarningLevel = 4,
    CriticalLevel = 5
};

// A sink for log messages; every live logger receives every message.
class Logger {
public:
    Logger();
    virtual ~Logger();

    virtual void log(QString message, LogLevel level) = 0;

    // The registry of live loggers, in registration order; it owns none of them.
    static QVector<Logger*> loggers;

private:
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
};

} // namespace Logging
} // namespace VelmoraCore
