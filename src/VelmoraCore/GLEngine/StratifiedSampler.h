#pragma once

#include "VelmoraCore/GLEngine/Sampler.h"

#include <QVector>

#include <utility>
#include <vector>

namespace VelmoraCore {
namespace GLEngine {

// Column mode's sampler: prepares a fresh jittered set of every kind for
// each pixel, one sample per stratum, with the pixel and lens samples
// shuffled independently so that they do not correlate.
class StratifiedSampler : public Sampler {
public:
    using Sampler::Sampler;

    Math::Vector3f getPixelSample(int index) override;
    Math::Vector3f getAODirection(int index) override;
    Math::Vector3f getLensSample(int index) override;
    void prepareSamples(int samplesPerSide, int aoSamplesPerSide) override;
    std::unique_ptr<Sampler> clone(Math::RandomNumberGenerator* rng) const override;

private:
    void shuffle(QVector<Math::Vector3f>& samples);

    QVector<Math::Vector3f> aoDirections;
    QVector<Math::Vector3f> pixelSamples;
    // Points of the unit square, mapped onto the disc only when asked for:
    // most renders have no depth of field and never ask.
    QVector<Math::Vector3f> lensSamples;
    // Reused by every shuffle, so that a pixel allocates nothing.
    QVector<Math::Vector3f> shuffled;
    QVector<int> order;
    std::vector<std::pair<double, int>> keys;
};

} // namespace GLEngine
} // namespace VelmoraCore
