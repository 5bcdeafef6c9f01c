#pragma once

#include "VelmoraCore/GLEngine/Sampler.h"

#include <QVector>

namespace VelmoraCore {
namespace GLEngine {

// Progressive mode's sampler: each request jitters within one stratum of a
// fixed permutation, so that the layers together cover every stratum of a
// pixel once. Nothing is precomputed.
class ProgressiveStratifiedSampler : public Sampler {
public:
    // `strata`: a permutation of 0 .. n x n - 1 for n samples per side.
    ProgressiveStratifiedSampler(Math::RandomNumberGenerator* rng, QVector<int> strata);

    Math::Vector3f getPixelSample(int index) override;
    Math::Vector3f getAODirection(int index) override;
    Math::Vector3f getLensSample(int index) override;
    void prepareSamples(int samplesPerSide, int aoSamplesPerSide) override;
    std::unique_ptr<Sampler> clone(Math::RandomNumberGenerator* rng) const override;

private:
    int aoSide = 0;
    int samplesPerSide = 0;
    QVector<int> strata;
};

} // namespace GLEngine
} // namespace VelmoraCore
