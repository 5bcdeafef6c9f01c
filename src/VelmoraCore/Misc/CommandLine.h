#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace VelmoraCore {
namespace Misc {

// The command lines that the program starts for the user, split into words
// before anything is put into them, so that no file name or environment
// value can ever add, split or regroup arguments; no shell sees them.
namespace CommandLine {

enum class EmptyWords { Keep, Drop };

// Splits at blanks; a double quote switches grouping on and off and is
// dropped. With Keep, two blanks in a row give an empty word.
QStringList split(const QString& line, EmptyWords emptyWords);

// The NAME=VALUE entries of a process environment. Entries with more than
// one "=" take no part, as a value holding "=" cannot be told from a name
// holding one.
QHash<QString, QString> environmentValues(const QStringList& environment);

// Replaces each %NAME% of `environment` (and `placeholder`, when given, by
// `replacement`) in one pass: what is put in is never searched again.
QString substitute(const QString& word, const QHash<QString, QString>& environment,
                   const QString& placeholder = QString(), const QString& replacement = QString());

} // namespace CommandLine
} // namespace Misc
} // namespace VelmoraCore
