/*
 * Keeps logged messages in one list in arrival order. The queries here scan it on each call and
 * return fresh results, which later logging or clearing leaves unchanged.
 */
#include "support/CapturingLogger.h"

using VelmoraCore::Logging::LogLevel;

namespace RamifexTest {

void CapturingLogger::log(QString message, LogLevel level)
{
    // Braces follow Message's field order, level first, the reverse of the parameters.
    recorded.append({level, message});
}

QStringList CapturingLogger::texts() const
{
    QStringList all;
    for (const Message& m : recorded)
        all << m.text;
    return all;
}

QStringList CapturingLogger::texts(LogLevel level) const
{
    QStringList matching;
    for (const Message& m : recorded) {
        if (m.level == level)
            matching << m.text;
    }
    return matching;
}

// Case-sensitive; an empty part matches any message of the level.
bool CapturingLogger::contains(LogLevel level, const QString& part) const
{
    for (const Message& m : recorded) {
        if (m.level == level && m.text.contains(part))
            return true;
    }
    return false;
}

} // namespace RamifexTest
