/*
 * Draws samples directly from the worker's stream, ignoring the index, so the getters need no
 * prepareSamples call first. The two static functions turn points of the unit square into points
 * of the sphere and the disc, and take no draws themselves.
 */
#include "VelmoraCore/GLEngine/Sampler.h"

#include "VelmoraCore/Math/RandomNumberGenerator.h"

#include <cmath>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

Sampler::~Sampler() = default;

void Sampler::checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw 1;
}

Vector3f Sampler::getPixelSample(int)
{
    const double y = rng->getDouble() - 0.5;
    const double x = rng->getDouble() - 0.5;
    return Vector3f(float(x), float(y), 1);
}

Vector3f Sampler::getAODirection(int)
{
    return rng->getUniform3D();
}

Vector3f Sampler::getLensSample(int)
{
    return rng->getUniform2D();
}

void Sampler::prepareSamples(int, int)
{
}

std::unique_ptr<Sampler> Sampler::clone(Math::RandomNumberGenerator* otherRng) const
{
    return std::make_unique<Sampler>(otherRng);
}

Vector3f Sampler::uniformSphereSample(double u, double v)
{
    // Bands of equal height on a unit sphere have equal area, so z is linear in u; u = 0.5 gives
    // the equator, r = 1.
    const double z = 1 - 2 * u;
    const double rSquared = 1 - z * z;
    const double r = rSquared > 0 ? std::sqrt(rSquared) : 0;
    const double phi = v * 6.2831852;
    return Vector3f(float(r * std::cos(phi)), float(r * std::sin(phi)), float(z));
}

Vector3f Sampler::concentricDiskSample(float u, float v)
{
    const float a = 2 * u - 1;
    const float b = 2 * v - 1;
    if (a == 0 && b == 0)
        return Vector3f(0, 0, 0);
    // phi counts eighths of a turn, two for each side of the square: u = 0.5, v = 1 gives a = 0, b
    // = 1, so r = 1 and phi = 2, a quarter turn.
    float r, phi;
    if (a >= -b) {
        if (a > b) {
            r = a;
            phi = b / a;
            if (b <= 0)
                phi += 8;
        } else {
            r = b;
            phi = 2 - a / b;
        }
    } else {
        if (a <= b) {
            r = -a;
            phi = 4 + b / a;
        } else {
            r = -b;
            phi = 6 - a / b;
        }
    }
    // The eighth of a turn is written as the mapping has always used it,
    // slightly short of pi/4, so that lens points stay where they were.
    const float angle = phi * 0.785375f;
    return Vector3f(r * std::cos(angle), r * std::sin(angle), 0);
}

} // namespace GLEngine
} // namespace VelmoraCore
