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

void ProgressiveStratifiedSampler::jitterInStratum(int k, int n, double& a, double& b)
{
    a = double(k / n) / n + rng->getDouble() / n;
    b = double(k % n) / n + rng->getDouble() / n;
}

Vector3f ProgressiveStratifiedSampler::getPixelSample(int index)
{
    const int n = samplesPerSide;
    checkIndex(index, std::min(n * n, strata.size()));
    // The pixel takes its stratum from the far end of the permutation and
    // the lens from the near end, so that one index does not pair the two.
    double x, y;
    jitterInStratum(n * n - strata[index] - 1, n, x, y);
    return Vector3f(float(x - 0.5), float(y - 0.5), 1);
}

Vector3f ProgressiveStratifiedSampler::getLensSample(int index)
{
    const int n = samplesPerSide;
    checkIndex(index, std::min(n * n, strata.size()));
    double a, b;
    jitterInStratum(strata[index], n, a, b);
    return concentricDiskSample(float(a), float(b));
}

Vector3f ProgressiveStratifiedSampler::getAODirection(int index)
{
    const int m = aoSide;
    checkIndex(index, m * m);
    const double u = double(index % m) / m + rng->getDouble() / m;
    const double v = double(index / m) / m + rng->getDouble() / m;
    return uniformSphereSample(u, v);
}

std::unique_ptr<Sampler> ProgressiveStratifiedSampler::clone(Math::RandomNumberGenerator* otherRng) const
{
    return std::make_unique<ProgressiveStratifiedSampler>(otherRng, strata);
}

} // namespace GLEngine
} // namespace VelmoraCore
