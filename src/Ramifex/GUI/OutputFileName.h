#pragma once

#include <QString>

namespace Ramifex {
namespace GUI {

// The file-name rules of the template export: extension changes and unique
// numbered names. They act on the file-name part of a path only, so that a
// folder such as "out.v2" keeps its dot.
class OutputFileName {
public:
    // The path with the file name's last extension removed (the name itself
    // when it has none).
    static QString withoutExtension(const QString& path);
    // The path with the file name's extension replaced by, or extended with,
    // `extension` (given without its dot).
    static QString withExtension(const QString& path, const QString& extension);
    // The path itself when no file of that name exists; else the first free
    // name "base-N.ext" (or "name-N" without an extension), counting on from
    // a number the name already ends in, however large ("img-7.png" gives
    // "img-8.png"), else from 2.
    static QString unique(const QString& path);
    // Whether the path names a file in a folder that exists.
    static bool isUsable(const QString& path);
};

} // namespace GUI
} // namespace Ramifex
