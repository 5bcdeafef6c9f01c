#pragma once

#include <QString>

#include "VelmoraCore/Logging/Logger.h"

// The program's one reporting channel: each call hands its text, unchanged,
// to every registered Logger.
namespace VelmoraCore {
namespace Logging {

void LOG(QString message, LogLevel level);
void DEBUG(QString message);
void INFO(QString message);
void WARNING(QString message);
void CRITICAL(QString message);

// Starts a timing: logs the text and remembers it with the current time.
void TIME(QString text);
// Ends the latest pending timing and logs how long it took; without a
// pending timing it does nothing.
void TIME(int repetitions);

} // namespace Logging
} // namespace VelmoraCore
