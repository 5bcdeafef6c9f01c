#pragma once

#include "VelmoraCore/GLEngine/Filter.h"

namespace VelmoraCore {
namespace GLEngine {

// Every sample counts fully in its own pixel and nowhere else.
class BoxFilter : public Filter {
public:
    double getWeight(float, float) const override { return 1.0; }
    int getRadius() const override { return 0; }
};

} // namespace GLEngine
} // namespace VelmoraCore
