/*
 * Formats two successive 64-bit outputs of a seeded mixer as 32 hex digits, grouped 8-4-4-4-12.
 */
#include "Simulator/Model/DeterministicUUID.h"

#include <fmt/format.h>

namespace vell::sim {

namespace {

// Advances the caller's state, so the second call yields different bits; changing any constant
// changes every identifier.
std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::string deterministicUUID(std::uint64_t seed) {
    std::uint64_t state = seed;
    const std::uint64_t high = splitMix(state);
    const std::uint64_t low = splitMix(state);
    return fmt::format("{:08X}-{:04X}-{:04X}-{:04X}-{:012X}", high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF,
                       low >> 48, low & 0xFFFFFFFFFFFFull);
}

}  // namespace vell::sim
