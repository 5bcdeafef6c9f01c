#pragma once

#include <QString>

namespace VelmoraCore {
namespace Misc {

// A release's version number with its code name, as the welcome line and the
// about box show it. Negative revision or build numbers are not shown.
class VersionInfo {
public:
    VersionInfo() = default;
    VersionInfo(int major, int minor, int revision, int build, QString codeName);

    // "1.5.0 (\"Marrowby\")": major.minor, then .revision and .build when not
    // negative, then the code name after one blank when there is one.
    QString toLongString() const;

    // Compare major, minor, revision and build in that order; the code name
    // takes no part.
    bool operator<(const VersionInfo& other) const;
    bool operator>(const VersionInfo& other) const { return other < *this; }
    bool operator==(const VersionInfo& other) const;

    int getMajor() const { return major; }
    int getMinor() const { return minor; }
    int getRevision() const { return revision; }
    int getBuild() const { return build; }
    QString getCodeName() const { return codeName; }

private:
    int major = 0;
    int minor = 0;
    int revision = 0;
    int build = 0;
    QString codeName;
};

} // namespace Misc
} // namespace VelmoraCore
