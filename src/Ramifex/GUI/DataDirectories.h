#pragma once

#include <QString>
#include <QStringList>

namespace Ramifex {
namespace GUI {

// Finds the data directories installed beside the program (Misc with the
// splash, about page and render templates; Examples with the scripts). The
// lookup is repeated on every call, since the current directory may change.
class DataDirectories {
public:
    // Returned, and used as a path, when no candidate exists.
    static const QString NotFound;

    // The first candidate that exists, unchanged (a relative one stays
    // relative); else warns with the absolute paths tried and returns NotFound.
    static QString findDirectory(const QStringList& candidates);

    // The system's installed copy, the current directory, then those of
    // the program in `programDirectory`: its install's share/ramifex and its
    // own directory. Without a program directory, the first two only.
    static QStringList candidates(const QString& name, const QString& programDirectory);
    // The same for this program's directory.
    static QStringList candidates(const QString& name);
    static QStringList miscCandidates();
    static QStringList examplesCandidates();

    static QString miscDir() { return findDirectory(miscCandidates()); }
    static QString examplesDir() { return findDirectory(examplesCandidates()); }
};

} // namespace GUI
} // namespace Ramifex
