#pragma once

#include "Platform/XPC/XPCMessage.h"
#include "Shared/Diagnostics/RotationPolicy.h"
#include "Shared/Messages/LoggingConfigurationCoding.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vell::Pellis {

// The item service's XPC name, which the application's client and the service's listener both use.
inline constexpr const char* kServiceName = "com.dravik.Vell.Pellis";

// What the application asks the item service. Coded as a keyed container with exactly one key, the case name
// ("start", "configureLogging", "sourcePIDs"), holding a keyed container of the case's payload.
struct Request {
    struct Start {};
    using ConfigureLogging = messages::LoggingConfiguration;
    // The menu-bar windows whose owning processes are wanted, under "_0".
    struct SourcePIDs {
        std::vector<WindowInfo> windows;
    };

    std::variant<Start, ConfigureLogging, SourcePIDs> payload;

    static Request start() { return {Start{}}; }
    static Request configureLogging(std::optional<std::string> filePath, std::optional<RotationPolicy> policy) {
        return {ConfigureLogging{std::move(filePath), std::move(policy)}};
    }
    static Request sourcePIDs(std::vector<WindowInfo> windows) { return {SourcePIDs{std::move(windows)}}; }

    XPCMessage encoded() const;
    // Throws MessageDecodingError.
    static Request decode(const XPCMessage& message);

    // For log lines: the case name and a short form of its payload.
    std::string description() const;
};

}  // namespace vell::Pellis
