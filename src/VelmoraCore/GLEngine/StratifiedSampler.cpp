#include "VelmoraCore/GLEngine/StratifiedSampler.h"

#include "VelmoraCore/Math/RandomNumberGenerator.h"

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

Vector3f StratifiedSampler::getPixelSample(int index)
{
    checkIndex(index, pixelSamples.size());
    return pixelSamples[index];
}

Vector3f StratifiedSampler::getAODirection(int index)
{
    checkIndex(index, aoDirections.size());
    return aoDirections[index];
}

Vector3f StratifiedSampler::getLensSample(int index)
{
    checkIndex(index, lensSamples.size());
    const Vector3f square = lensSamples[index];
    return concentricDiskSample(square.x, square.y);
}

void StratifiedSampler::prepareSamples(int n, int ao)
{
    const int m = n * ao;
    aoDirections.resize(m * m);
    pixelSamples.resize(n * n);
    lensSamples.resize(n * n);

    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++) {
            double u, v;
            jitter(i, j, m, u, v);
            aoDirections[i * m + j] = uniformSphereSample(u, v);
        }

    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            double x, y, a, b;
            jitter(i, j, n, x, y);
            jitter(i, j, n, a, b);
            pixelSamples[i * n + j] = Vector3f(float(x - 0.5), float(y - 0.5), 1);
            lensSamples[i * n + j] = Vector3f(float(a), float(b), 0);
        }

    // Independent orders, so that a pixel offset does not imply its lens point.
    shuffle(pixelSamples);
    shuffle(lensSamples);
}

void StratifiedSampler::shuffle(QVector<Vector3f>& samples)
{
    // One sample per pixel, the common fast setting: its permutation is the
    // identity, and only its one draw is taken, so the stream stays in step.
    if (samples.size() == 1) {
        rng->getDouble();
        return;
    }
    rng->getRandomIndices(samples.size(), order, keys);
    shuffled.resize(samples.size());
    for (int k = 0; k < order.size(); k++)
        shuffled[k] = samples[order[k]];
    samples.swap(shuffled);
}

std::unique_ptr<Sampler> StratifiedSampler::clone(Math::RandomNumberGenerator* otherRng) const
{
    return std::make_unique<StratifiedSampler>(otherRng);
}

} // namespace GLEngine
} // namespace VelmoraCore
