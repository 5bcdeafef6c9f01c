#pragma once

#include "VelmoraCore/Math/RandomNumberGenerator.h"

namespace Ramifex {
namespace Model {

// The two streams of the rule model: geometry (choice among rule
// definitions, per-generation and per-branch seeds) and colour (colour
// pools), kept apart so that colours vary independently of the structure
// yet stay reproducible for one seed.
class RandomSources {
public:
    // Reseeds both streams, geometry first.
    static void setSeed(int seed);

    // Created, and seeded with 0, before main runs; never deleted.
    static VelmoraCore::Math::RandomNumberGenerator* geometry;
    static VelmoraCore::Math::RandomNumberGenerator* color;
};

} // namespace Model
} // namespace Ramifex
