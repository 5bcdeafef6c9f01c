#pragma once

#include "VelmoraCore/Math/RandomNumberGenerator.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <memory>

namespace VelmoraCore {
namespace GLEngine {

// Supplies a worker, by index, with its sub-pixel offsets, lens points and
// ambient occlusion directions, all drawn from the worker's own stream. This
// base draws them unstratified; the ray tracer uses the two subclasses.
class Sampler {
public:
    // The stream is the worker's and is not owned.
    explicit Sampler(Math::RandomNumberGenerator* rng) : rng(rng) {}
    virtual ~Sampler();

    // An offset within the pixel: x and y in [-0.5, 0.5), z = 1.
    virtual Math::Vector3f getPixelSample(int index);
    virtual Math::Vector3f getAODirection(int index);
    // A point of the unit disc, z = 0.
    virtual Math::Vector3f getLensSample(int index);
    virtual void prepareSamples(int samplesPerSide, int aoSamplesPerSide);
    // A sampler of the same kind on another worker's stream.
    virtual std::unique_ptr<Sampler> clone(Math::RandomNumberGenerator* rng) const;

    // Maps the unit square onto the unit sphere, uniformly.
    static Math::Vector3f uniformSphereSample(double u, double v);
    // Maps the unit square onto the unit disc, keeping strata compact.
    static Math::Vector3f concentricDiskSample(float u, float v);

protected:
    // An index at or beyond the prepared count is a programming error of
    // the caller; it is thrown as the integer 1.
    static void checkIndex(int index, int count);
    // A point jittered within cell (i, j) of the n x n grid over the unit
    // square: `a` along i, drawn first, then `b` along j. Inline: drawn for
    // every sample of every pixel.
    void jitter(int i, int j, int n, double& a, double& b)
    {
        a = double(i) / n + rng->getDouble() / n;
        b = double(j) / n + rng->getDouble() / n;
    }

    Math::RandomNumberGenerator* rng;
};

} // namespace GLEngine
} // namespace VelmoraCore
