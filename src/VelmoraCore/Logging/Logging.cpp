#include "VelmoraCore/Logging/Logging.h"

#include <QElapsedTimer>
#include <QStack>

namespace VelmoraCore {
namespace Logging {

namespace {

// One entry per pending timing, the innermost on top.
struct Timing {
    QElapsedTimer start;
    QString text;
};
QStack<Timing> timings;

QString seconds(double s)
{
    return QString::number(s, 'g', 6);
}

} // namespace

void LOG(QString message, LogLevel level)
{
    // A logger may register or unregister while being called; the size is
    // read afresh on every step.
    for (int i = 0; i < Logger::loggers.size(); ++i)
        Logger::loggers[i]->log(message, level);
}

void DEBUG(QString message)
{
    LOG(message, DebugLevel);
}

void INFO(QString message)
{
    LOG(message, InfoLevel);
}

void WARNING(QString message)
{
    LOG(message, WarningLevel);
}

void CRITICAL(QString message)
{
    LOG(message, CriticalLevel);
}

void TIME(QString text)
{
    LOG(text, TimingLevel);
    Timing timing{QElapsedTimer(), text};
    timing.start.start();
    timings.push(timing);
}

void TIME(int repetitions)
{
    if (timings.isEmpty())
        return;
    const Timing timing = timings.pop();
    const qint64 ms = timing.start.elapsed();
    const QString& text = timing.text;
    const double s = ms / 1000.0;
    if (repetitions != 0) {
        LOG(QString("Time: %1s for %2. %3 repetitions, %4s per repetition.")
                .arg(seconds(s))
                .arg(text)
                .arg(repetitions)
                .arg(seconds((ms / repetitions) / 1000.0)),
            TimingLevel);
    } else {
        LOG(QString("Time: %1s for ").arg(seconds(s)) + text, TimingLevel);
    }
}

} // namespace Logging
} // namespace VelmoraCore
