#pragma once

#include "Platform/XPC/XPCMessage.h"
#include "Shared/Diagnostics/RotationPolicy.h"
#include "Shared/Messages/MessageCases.h"
#include "Shared/Messages/MessageValue.h"

#include <optional>
#include <string>

// The payload of both services' "configureLogging" request: "filePath" and "rotationPolicy", each written only
// when present and read as absent when missing.

namespace vell::messages {

// The request's payload.
struct LoggingConfiguration {
    std::optional<std::string> filePath;  // absent: the service stops writing to a file
    std::optional<RotationPolicy> rotationPolicy;

    bool operator==(const LoggingConfiguration&) const = default;
};

LoggingConfiguration decodeLoggingConfiguration(const MessageValue& contents);

// The part of a request's `Contents` and `Details` visitors (see MessageCoding) that both services' requests share:
// the configuration besides the payloads without members.
struct RequestPayloadContents : EmptyPayloadContents {
    using EmptyPayloadContents::operator();
    XPCMessage operator()(const LoggingConfiguration& configuration) const;
};

struct RequestPayloadDetails : EmptyPayloadDetails {
    using EmptyPayloadDetails::operator();
    std::string operator()(const LoggingConfiguration& configuration) const;
};

XPCMessage encodeLoggingConfiguration(const std::optional<std::string>& filePath,
                                      const std::optional<RotationPolicy>& rotationPolicy);

std::optional<std::string> decodeLogFilePath(const MessageValue& contents);
std::optional<RotationPolicy> decodeRotationPolicy(const MessageValue& contents);

// "filePath: /x.log, rotationPolicy: RotationPolicy(maxFileSizeBytes: …)", "nil" for an absent value.
std::string describeLoggingConfiguration(const std::optional<std::string>& filePath,
                                         const std::optional<RotationPolicy>& rotationPolicy);

}  // namespace vell::messages
