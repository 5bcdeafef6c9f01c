#pragma once

#include "Ramifex/GUI/ScriptEncoding.h"

#include <QString>

namespace Ramifex {
namespace GUI {

// Where every script from outside is read, for an editor tab as for a
// program: only a regular file, links followed, so that a named pipe or a
// device never holds the program; its bytes decoded as ScriptEncoding says.
class ScriptFile {
public:
    // Reads the file at `path` into `script`. Returns an empty text when it
    // was read; otherwise why not, and `script` is left alone.
    static QString read(const QString& path, ScriptEncoding::Decoded& script);
};

} // namespace GUI
} // namespace Ramifex
