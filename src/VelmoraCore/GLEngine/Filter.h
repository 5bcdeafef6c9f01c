#pragma once

namespace VelmoraCore {
namespace GLEngine {

// Weights a progressive sample into the pixels around the one it was taken
// in; the workers share one filter and only read it.
class Filter {
public:
    virtual ~Filter() = default;
    // dx2 and dy2 are the squared offsets, in pixels, from the sample.
    virtual double getWeight(float dx2, float dy2) const = 0;
    // How many pixels on each side a sample reaches.
    virtual int getRadius() const = 0;
};

} // namespace GLEngine
} // namespace VelmoraCore
