#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Platform/XPC/XPCMessage.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vell::Pellis {

// What the item service answers: the case of the request's name. Coded like Request.
struct Response {
    struct Start {};
    struct ConfigureLogging {};
    // One entry per window of the request, in its order; absent where no owner was found. Under "_0", nulls kept.
    struct SourcePIDs {
        std::vector<std::optional<ProcessID>> pids;
    };

    std::variant<Start, ConfigureLogging, SourcePIDs> payload;

    static Response start() { return {Start{}}; }
    static Response configureLogging() { return {ConfigureLogging{}}; }
    static Response sourcePIDs(std::vector<std::optional<ProcessID>> pids) { return {SourcePIDs{std::move(pids)}}; }

    XPCMessage encoded() const;
    // Throws MessageDecodingError.
    static Response decode(const XPCMessage& message);

    // For log lines: the case name and its payload.
    std::string description() const;
};

}  // namespace vell::Pellis
