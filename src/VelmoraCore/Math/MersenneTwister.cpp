/*
 * Fills and renews the 624-word state that the inline randInt() draws from. The seed comes from
 * /dev/urandom, from the clocks when that fails, or from a number given by the caller. Each of
 * these paths ends in reload(), which twists the whole state and rewinds the read position, so
 * seeding discards whatever was left undrawn.
 */
#include "VelmoraCore/Math/MersenneTwister.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace VelmoraCore {
namespace Math {

namespace {

// Folds the bytes of a value, in memory order, into a hash.
template <typename T>
std::uint32_t hashBytes(const T& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    std::uint32_t h = 0;
    // Wraps modulo 2^32. The order of the bytes counts: 1 then 2 gives 1 * 257 + 2 = 259, 2 then 1
    // gives 515.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        h = h * 257u + bytes[i];
    return h;
}

// Keeps generators seeded from the clock in the same instant apart.
// Ray tracer workers create generators concurrently.
std::atomic<std::uint32_t> clockSeedCounter{0};

} // namespace

MersenneTwister::MersenneTwister()
{
    seed();
}

void MersenneTwister::seed()
{
    uint32 words[N];
    std::FILE* urandom = std::fopen("/dev/urandom", "rb");
    if (urandom) {
        const std::size_t read = std::fread(words, sizeof(uint32), N, urandom);
        std::fclose(urandom);
        // After a short read part of `words` is unset, so only a full one is used.
        if (read == static_cast<std::size_t>(N)) {
            seedByArray(words, N);
            reload();
            return;
        }
    }
    seedFromClock();
}

void MersenneTwister::seedFromClock()
{
    const uint32 h1 = hashBytes(std::time(nullptr));
    const uint32 h2 = hashBytes(std::clock());
    seed((h1 + clockSeedCounter++) ^ h2);
}

void MersenneTwister::seed(uint32 s)
{
    initialize(s);
    reload();
}

void MersenneTwister::initialize(uint32 s)
{
    state[0] = s;
    for (int i = 1; i < N; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32>(i);
}

void MersenneTwister::seedByArray(const uint32* key, int length)
{
    initialize(19650218u);
    int i = 1;
    int j = 0;
    for (int k = (N > length ? N : length); k > 0; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) + key[j] + static_cast<uint32>(j);
        ++i;
        ++j;
        if (i >= N) {
            // Carries the last word over to slot 0, so that state[i - 1] continues the chain when
            // i restarts at 1.
            state[0] = state[N - 1];
            i = 1;
        }
        if (j >= length)
            j = 0;
    }
    for (int k = N - 1; k > 0; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32>(i);
        ++i;
        if (i >= N) {
            state[0] = state[N - 1];
            i = 1;
        }
    }
    // Nonzero whatever the key: an all-zero state would twist into itself and yield only zeros.
    state[0] = 0x80000000u;
}

void MersenneTwister::reload()
{
    auto twist = [](uint32 m, uint32 upper, uint32 lower) {
        const uint32 y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
        return m ^ (y >> 1) ^ ((lower & 1u) ? 0x9908b0dfu : 0u);
    };
    int k = 0;
    for (; k < N - M; ++k)
        state[k] = twist(state[k + M], state[k], state[k + 1]);
    // From k = 227 the word M places ahead wraps round to one already renewed in this pass,
    // starting with state[0].
    for (; k < N - 1; ++k)
        state[k] = twist(state[k + M - N], state[k], state[k + 1]);
    state[N - 1] = twist(state[M - 1], state[N - 1], state[0]);
    next = 0;
    left = N;
}

MersenneTwister::uint32 MersenneTwister::randInt(uint32 n)
{
    // Copies the highest set bit into all lower ones: n = 10 gives mask 15, and draws of 11 to 15
    // are rejected below. At least half of the masked values are accepted, so the loop is short.
    uint32 mask = n;
    mask |= mask >> 1;
    mask |= mask >> 2;
    mask |= mask >> 4;
    mask |= mask >> 8;
    mask |= mask >> 16;
    uint32 drawn;
    do {
        drawn = randInt() & mask;
    } while (drawn > n);
    return drawn;
}

} // namespace Math
} // namespace VelmoraCore
