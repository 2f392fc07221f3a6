#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace vell {

// How one trigger script ended: its exit code (-1 after a time-out or when its status could not be read, 128 plus
// the signal that ended it), what it wrote to standard output and error together, and which of the expected
// outputs appeared in that.
struct ScriptOutcome {
    std::int32_t exitCode = 0;
    std::string output;
    std::set<std::string> matchedExpectedOutputs;

    bool operator==(const ScriptOutcome&) const = default;
};

}  // namespace vell
