#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QTextStream;
class QWidget;

namespace Ramifex {
namespace GUI {

// Who hears of a write that failed: the user, in the window's "Cannot write
// file" box, or only the log, for writes that nobody watches (those of a
// running program, which a modal box would stop).
enum class FailureReport { Dialog, Log };

// Writes a UTF-8 text file under the wait cursor through a SaveFile, so a
// failed write leaves the old file as it was. `fill` writes the text and
// returns false when its writing failed. A failure is reported with the
// system's reason as `report` says; returns whether the file was written.
bool writeTextFile(QWidget* parent, const QString& fileName, const std::function<bool(QTextStream&)>& fill,
                   FailureReport report = FailureReport::Dialog);
// The same for a text at hand.
bool writeTextFile(QWidget* parent, const QString& fileName, const QString& text,
                   FailureReport report = FailureReport::Dialog);
// The same for a text already encoded, line ends and all: written byte for
// byte.
bool writeEncodedTextFile(QWidget* parent, const QString& fileName, const QByteArray& encoded,
                          FailureReport report = FailureReport::Dialog);

} // namespace GUI
} // namespace Ramifex
