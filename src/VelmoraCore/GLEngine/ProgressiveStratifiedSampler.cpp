#include "VelmoraCore/GLEngine/ProgressiveStratifiedSampler.h"

#include "VelmoraCore/Math/RandomNumberGenerator.h"

#include <algorithm>
#include <utility>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

ProgressiveStratifiedSampler::ProgressiveStratifiedSampler(Math::RandomNumberGenerator* rng, QVector<int> strata)
    : Sampler(rng), strata(std::move(strata))
{
}

void ProgressiveStratifiedSampler::prepareSamples(int n, int ao)
{
    samplesPerSide = n;
    aoSide = n * ao;
}

Vector3f ProgressiveStratifiedSampler::getPixelSample(int index)
{
    const int n = samplesPerSide;
    checkIndex(index, std::min(n * n, strata.size()));
    // The pixel takes its stratum from the far end of the permutation and
    // the lens from the near end, so that one index does not pair the two.
    const int stratum = n * n - strata[index] - 1;
    double x, y;
    jitter(stratum / n, stratum % n, n, x, y);
    return Vector3f(float(x - 0.5), float(y - 0.5), 1);
}

Vector3f ProgressiveStratifiedSampler::getLensSample(int index)
{
    const int n = samplesPerSide;
    checkIndex(index, std::min(n * n, strata.size()));
    double a, b;
    jitter(strata[index] / n, strata[index] % n, n, a, b);
    return concentricDiskSample(float(a), float(b));
}

Vector3f ProgressiveStratifiedSampler::getAODirection(int index)
{
    const int m = aoSide;
    checkIndex(index, m * m);
    double u, v;
    jitter(index % m, index / m, m, u, v);
    return uniformSphereSample(u, v);
}

std::unique_ptr<Sampler> ProgressiveStratifiedSampler::clone(Math::RandomNumberGenerator* otherRng) const
{
    return std::make_unique<ProgressiveStratifiedSampler>(otherRng, strata);
}

} // namespace GLEngine
} // namespace VelmoraCore
