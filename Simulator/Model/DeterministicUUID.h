#pragma once

#include <cstdint>
#include <string>

namespace vell::sim {

// An upper-case UUID text that depends only on the seed, so a scenario gives the same identifiers every run.
std::string deterministicUUID(std::uint64_t seed);

}  // namespace vell::sim
