#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace vell {

// A change a domain's file could not take: the instance that made it holds it in memory meanwhile.
struct DefaultsWriteFailure {
    // The setting changed; empty for a write that changed none (a retry of changes held before).
    std::string key;
    std::filesystem::path file;
    // Why, as the system says it ("No space left on device").
    std::error_code cause;
    // The whole line the store reports.
    std::string message;

    std::string reason() const { return cause.message(); }
    bool operator==(const DefaultsWriteFailure&) const = default;
};

}  // namespace vell
