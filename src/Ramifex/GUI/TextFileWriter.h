#pragma once

#include <QString>

namespace Ramifex {
namespace GUI {

// Writes a text file in UTF-8 through a temporary file that replaces the old
// one only when every byte arrived, with the wait cursor shown meanwhile: a
// failed write leaves an old file as it was.
class TextFileWriter {
public:
    // False on failure, with the system's reason in `errorString`.
    static bool write(const QString& fileName, const QString& text, QString& errorString);
};

} // namespace GUI
} // namespace Ramifex
