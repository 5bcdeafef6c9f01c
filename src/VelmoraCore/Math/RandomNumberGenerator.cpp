#include "VelmoraCore/Math/RandomNumberGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace VelmoraCore {
namespace Math {

namespace {

constexpr int TableSize = 10000;

QVector<Vector3f> fillTable(RandomNumberGenerator& filler, Vector3f (RandomNumberGenerator::*draw)())
{
    QVector<Vector3f> points(TableSize);
    for (Vector3f& point : points)
        point = (filler.*draw)();
    return points;
}

// Filled by the stream that first asks; a function-local static makes that
// safe when several ray tracer workers ask at once.
const QVector<Vector3f>& table2D(RandomNumberGenerator& filler)
{
    static const QVector<Vector3f> table = fillTable(filler, &RandomNumberGenerator::getUniform2D);
    return table;
}

const QVector<Vector3f>& table3D(RandomNumberGenerator& filler)
{
    static const QVector<Vector3f> table = fillTable(filler, &RandomNumberGenerator::getUniform3D);
    return table;
}

// Steps a table position; the position may have been set to the table size
// itself, so the wrap uses >= and a read never leaves the table.
int advance(int& counter)
{
    ++counter;
    if (counter >= TableSize || counter < 0)
        counter = 0;
    return counter;
}

} // namespace

RandomNumberGenerator::RandomNumberGenerator()
    : mt(std::make_unique<MersenneTwister>())
{
}

RandomNumberGenerator::~RandomNumberGenerator() = default;

void RandomNumberGenerator::setSeed(int s)
{
    seed = s;
    if (mt)
        mt->seed(static_cast<MersenneTwister::uint32>(s));
    else
        std::srand(static_cast<unsigned>(s));
}

int RandomNumberGenerator::getInt()
{
    return mt ? static_cast<int>(mt->randInt()) : std::rand();
}

int RandomNumberGenerator::getInt(int max)
{
    if (mt)
        return static_cast<int>(mt->randInt(static_cast<MersenneTwister::uint32>(max)));
    // Widened so that max = INT_MAX cannot overflow; a range without any
    // number in it yields 0 instead of a division by zero.
    const long long range = static_cast<long long>(max) + 1;
    return range > 0 ? static_cast<int>(std::rand() % range) : 0;
}

float RandomNumberGenerator::signedUnit()
{
    return static_cast<float>(2 * getDouble() - 1);
}

Vector3f RandomNumberGenerator::getUniform2D()
{
    Vector3f p;
    do {
        p.y = signedUnit();
        p.x = signedUnit();
    } while (p.x * p.x + p.y * p.y > 1);
    return p;
}

Vector3f RandomNumberGenerator::getUniform3D()
{
    Vector3f p;
    do {
        p.z = signedUnit();
        p.y = signedUnit();
        p.x = signedUnit();
    } while (p.sqrLength() > 1);
    return p;
}

QVector<int> RandomNumberGenerator::getRandomIndices(int n)
{
    QVector<int> indices;
    std::vector<std::pair<double, int>> keys;
    getRandomIndices(n, indices, keys);
    return indices;
}

void RandomNumberGenerator::getRandomIndices(int n, QVector<int>& indices, std::vector<std::pair<double, int>>& keys)
{
    keys.clear();
    for (int i = 0; i < n; ++i)
        keys.emplace_back(getDouble(), i);
    // Pairs compare by their index after their key: equal keys keep their
    // order, as a stable sort would, without its temporary buffer.
    std::sort(keys.begin(), keys.end());
    indices.resize(int(keys.size()));
    for (int k = 0; k < indices.size(); ++k)
        indices[k] = keys[std::size_t(k)].second;
}

void RandomNumberGenerator::randomizeUniformCounter()
{
    uniformCounter2D = getInt(TableSize);
    uniformCounter3D = getInt(TableSize);
}

Vector3f RandomNumberGenerator::getUniform2DFromTable()
{
    return table2D(*this)[advance(uniformCounter2D)];
}

Vector3f RandomNumberGenerator::getUniform3DFromTable()
{
    return table3D(*this)[advance(uniformCounter3D)];
}

void RandomNumberGenerator::useCLibraryGenerator()
{
    mt.reset();
    std::srand(static_cast<unsigned>(seed));
}

void RandomNumberGenerator::useMersenneTwister()
{
    mt = std::make_unique<MersenneTwister>();
    mt->seed(static_cast<MersenneTwister::uint32>(seed));
}

} // namespace Math
} // namespace VelmoraCore
