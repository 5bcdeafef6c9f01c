#pragma once

#include "VelmoraCore/Math/Vector3f.h"

namespace VelmoraCore {
namespace Misc {

// The one conversion from the rule state's HSV colour to the RGB colour that
// renderers receive; every caller uses it so that colours agree everywhere.
class ColorUtils {
public:
    // Hue in degrees, saturation and value in 0..1; red, green and blue in 0..1.
    static Math::Vector3f HSVtoRGB(float hue, float saturation, float value);
};

} // namespace Misc
} // namespace VelmoraCore
