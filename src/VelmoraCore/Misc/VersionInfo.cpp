/*
 * Formats a version for display and orders versions by their four numbers. Both comparisons use
 * the same fields, so two versions are either equal or one is the smaller.
 */
#include "VelmoraCore/Misc/VersionInfo.h"

#include <tuple>

namespace VelmoraCore {
namespace Misc {

VersionInfo::VersionInfo(int major, int minor, int revision, int build, QString codeName)
    : major(major), minor(minor), revision(revision), build(build), codeName(std::move(codeName))
{
}

QString VersionInfo::toLongString() const
{
    QString text = QString("%1.%2").arg(major).arg(minor);
    // Zero is shown: 1, 5, 0 and -1 give 1.5.0.
    if (revision >= 0)
        text += QString(".%1").arg(revision);
    if (build >= 0)
        text += QString(".%1").arg(build);
    if (!codeName.isEmpty())
        text += " " + codeName;
    return text;
}

bool VersionInfo::operator<(const VersionInfo& other) const
{
    // The first differing number decides, so 1.10 sorts above 1.9; a hidden -1 sorts below 0.
    return std::tie(major, minor, revision, build)
        < std::tie(other.major, other.minor, other.revision, other.build);
}

bool VersionInfo::operator==(const VersionInfo& other) const
{
    return std::tie(major, minor, revision, build)
        == std::tie(other.major, other.minor, other.revision, other.build);
}

} // namespace Misc
} // namespace VelmoraCore
