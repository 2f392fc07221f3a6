#pragma once

#include "Platform/Coding/Json.h"
#include <cstdint>
#include <string>

namespace vell::sim {

// The answer to one call: a window-server style error code (0 for success), a one-line explanation for
// calls that fail outright, and the result value.
struct Reply {
    std::int32_t error = 0;
    std::string message;
    nlohmann::json result;

    bool ok() const { return error == 0; }
    static Reply success(nlohmann::json result = nullptr) { return {0, {}, std::move(result)}; }
    static Reply failure(std::int32_t error, std::string message = {}) { return {error, std::move(message), nullptr}; }
};

// Errors of the protocol itself; window-server calls answer with the window server's own codes.
inline constexpr std::int32_t kIllegalArgument = 1001;
inline constexpr std::int32_t kUnknownCall = 1006;
inline constexpr std::int32_t kInvalidConnection = 1002;

}  // namespace vell::sim
