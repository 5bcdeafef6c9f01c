#pragma once

#include <cstdint>

namespace VelmoraCore {
namespace Math {

// The MT19937 generator. Its outputs must match the published algorithm bit
// for bit, because a script's structure is built from them.
class MersenneTwister {
public:
    using uint32 = std::uint32_t;

    // Seeded from the system's entropy; every stream of the program is
    // reseeded deterministically before it is drawn from.
    MersenneTwister();
    explicit MersenneTwister(uint32 s) { seed(s); }

    void seed();
    void seed(uint32 s);

    // The next 32-bit word. Inline: the ray tracer's samplers draw several
    // per pixel.
    uint32 randInt()
    {
        if (left == 0)
            reload();
        --left;
        uint32 y = state[next++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }
    // A number in [0, n], both ends included, without the bias of a modulo.
    uint32 randInt(uint32 n);
    // A number in [0, 1], both ends included.
    double randDouble() { return randInt() / 4294967295.0; }

private:
    static constexpr int N = 624;
    static constexpr int M = 397;

    void initialize(uint32 s);
    void seedByArray(const uint32* key, int length);
    void seedFromClock();
    void reload();

    uint32 state[N];
    int next = 0;
    int left = 0;
};

} // namespace Math
} // namespace VelmoraCore
