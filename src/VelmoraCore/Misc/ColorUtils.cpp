#include "VelmoraCore/Misc/ColorUtils.h"

#include "VelmoraCore/Logging/Logging.h"

#include <cmath>

namespace VelmoraCore {
namespace Misc {

Math::Vector3f ColorUtils::HSVtoRGB(float hue, float saturation, float value)
{
    double h = hue;
    if (h >= 360)
        h -= 360;
    const double e = h / 60;
    // In doubles, so that no hue can overflow an int; the remainder keeps the
    // sign of the truncated value (negative for hues of -60 and below), and a
    // hue that is not a number falls to the failure below.
    const double truncated = std::fmod(std::trunc(e), 6.0);
    const int sector = std::isfinite(truncated) ? static_cast<int>(truncated) : -1;
    const double f = e - sector;
    const double v = value;
    const double p = v * (1 - saturation);
    const double q = v * (1 - saturation * f);
    const double t = v * (1 - saturation * (1 - f));
    auto rgb = [](double r, double g, double b) {
        return Math::Vector3f(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
    };
    switch (sector) {
    case 0: return rgb(v, t, p);
    case 1: return rgb(q, v, p);
    case 2: return rgb(p, v, t);
    case 3: return rgb(p, q, v);
    case 4: return rgb(t, p, v);
    case 5: return rgb(v, p, q);
    default:
        Logging::WARNING("ColorUtils::HSVtoRGB failed");
        return Math::Vector3f(0, 0, 0);
    }
}

} // namespace Misc
} // namespace VelmoraCore
