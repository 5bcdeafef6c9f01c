#include "Ramifex/Model/RandomSources.h"

using VelmoraCore::Math::RandomNumberGenerator;

namespace Ramifex {
namespace Model {

namespace {

RandomNumberGenerator* createSeededStream()
{
    auto* stream = new RandomNumberGenerator();
    stream->setSeed(0);
    return stream;
}

} // namespace

// Defined in this order, so geometry is created first.
RandomNumberGenerator* RandomSources::geometry = createSeededStream();
RandomNumberGenerator* RandomSources::color = createSeededStream();

void RandomSources::setSeed(int seed)
{
    geometry->setSeed(seed);
    color->setSeed(seed);
}

} // namespace Model
} // namespace Ramifex
