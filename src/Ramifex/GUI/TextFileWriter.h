#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QTextStream;
class QWidget;

namespace Ramifex {
namespace GUI {

// Writes a UTF-8 text file under the wait cursor through a temporary file
// that replaces the old one only once every byte arrived, so a failed write
// (a full disk, a vanished folder) leaves the old file as it was. `fill`
// writes the text and returns false when its writing failed. A failure is
// shown in the window's "Cannot write file" box; returns whether the file
// was written.
bool writeTextFile(QWidget* parent, const QString& fileName, const std::function<bool(QTextStream&)>& fill);
// The same for a text at hand, written with the named codec.
bool writeTextFile(QWidget* parent, const QString& fileName, const QString& text, const QByteArray& codec = "UTF-8");

} // namespace GUI
} // namespace Ramifex
