#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace vell {

// The result of one run of a trigger script.
struct ScriptOutcome {
    std::int32_t exitCode = 0;
    // The output as the triggers recorded it.
    std::string output;
    // The expected outputs, among those the trigger conditions give for the script, that the output matched.
    std::set<std::string> matchedExpectedOutputs;

    bool operator==(const ScriptOutcome&) const = default;
};

}  // namespace vell
