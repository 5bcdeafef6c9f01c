#pragma once

#include <QString>
#include <QStringList>

namespace Ramifex {
namespace JavaScriptSupport {

// Replaces every %NAME% by the value of each NAME=VALUE entry of
// `environment`, in its order; entries holding more than one "=" are left
// out.
QString substituteEnvironment(QString text, const QStringList& environment);

// Splits a command's argument text at blanks; a double quote switches
// quoting on and off and is dropped, and empty arguments are dropped.
QStringList splitArguments(const QString& text);

} // namespace JavaScriptSupport
} // namespace Ramifex
