#pragma once

#include <QVector>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "VelmoraCore/Math/MersenneTwister.h"
#include "VelmoraCore/Math/Vector3f.h"

namespace VelmoraCore {
namespace Math {

// A seedable random stream, drawing from a Mersenne Twister of its own or
// from the C library's generator, with the draws that the rule model and the
// ray tracer's samplers need.
class RandomNumberGenerator {
public:
    // Starts with an entropy-seeded twister; give it a seed before drawing.
    RandomNumberGenerator();
    ~RandomNumberGenerator();

    void setSeed(int s);
    int getSeed() const { return seed; }

    int getInt();
    // A number in [0, max], both ends included.
    int getInt(int max);
    // A number in [0, 1], both ends included. Inline: the ray tracer's
    // samplers draw several per pixel.
    double getDouble() { return mt ? mt->randDouble() : std::rand() / 2147483647.0; }

    // A uniform point in the unit disc (z = 0) and in the unit ball.
    Vector3f getUniform2D();
    Vector3f getUniform3D();
    // A random permutation of 0..n-1.
    QVector<int> getRandomIndices(int n);
    // The same permutation written into `indices`, reusing its storage and
    // that of `keys`, for callers that draw one per pixel.
    void getRandomIndices(int n, QVector<int>& indices, std::vector<std::pair<double, int>>& keys);

    // Cheap stand-ins for getUniform2D/3D: cyclic reads of two tables of
    // points that all streams share.
    void randomizeUniformCounter();
    Vector3f getUniform2DFromTable();
    Vector3f getUniform3DFromTable();

    void useCLibraryGenerator();
    void useMersenneTwister();
    bool usesMersenneTwister() const { return mt != nullptr; }

private:
    RandomNumberGenerator(const RandomNumberGenerator&) = delete;
    RandomNumberGenerator& operator=(const RandomNumberGenerator&) = delete;

    float signedUnit();

    int seed = 0;
    std::unique_ptr<MersenneTwister> mt; // null: the C library generator
    int uniformCounter2D = 0;
    int uniformCounter3D = 0;
};

} // namespace Math
} // namespace VelmoraCore
