#pragma once

#include "Platform/XPC/XPCMessage.h"
#include "Shared/Diagnostics/RotationPolicy.h"
#include "Shared/Messages/LoggingConfigurationCoding.h"
#include "Shared/Messages/CorvinCaptureBatch.h"

#include <optional>
#include <string>
#include <variant>

namespace vell::Corvin {

// What the application asks the capture service. Coded as a keyed container with exactly one key, the case name
// ("start", "configureLogging", "captureBatch", "recycle"), holding a keyed container of the case's payload (the
// batch under "_0").
struct Request {
    struct Start {
        bool operator==(const Start&) const = default;
    };
    using ConfigureLogging = messages::LoggingConfiguration;
    // Ends the service process once answered.
    struct Recycle {
        bool operator==(const Recycle&) const = default;
    };

    std::variant<Start, ConfigureLogging, CaptureBatchRequest, Recycle> payload;

    static Request start() { return {Start{}}; }
    static Request configureLogging(std::optional<std::string> filePath, std::optional<RotationPolicy> policy) {
        return {ConfigureLogging{std::move(filePath), std::move(policy)}};
    }
    static Request captureBatch(CaptureBatchRequest batch) { return {std::move(batch)}; }
    static Request recycle() { return {Recycle{}}; }

    XPCMessage encoded() const;
    // Throws MessageDecodingError.
    static Request decode(const XPCMessage& message);

    std::string description() const;

    bool operator==(const Request&) const = default;
};

}  // namespace vell::Corvin
