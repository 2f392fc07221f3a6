#pragma once

#include "Platform/XPC/XPCMessage.h"
#include "Shared/Diagnostics/RotationPolicy.h"
#include "Shared/Messages/MessageValue.h"

#include <optional>
#include <string>

// The payload of both services' "configureLogging" request: "filePath" and "rotationPolicy", each written only
// when present and read as absent when missing.

namespace vell::messages {

XPCMessage encodeLoggingConfiguration(const std::optional<std::string>& filePath,
                                      const std::optional<RotationPolicy>& rotationPolicy);

std::optional<std::string> decodeLogFilePath(const MessageValue& contents);
std::optional<RotationPolicy> decodeRotationPolicy(const MessageValue& contents);

// "filePath: /x.log, rotationPolicy: RotationPolicy(maxFileSizeBytes: …)", "nil" for an absent value.
std::string describeLoggingConfiguration(const std::optional<std::string>& filePath,
                                         const std::optional<RotationPolicy>& rotationPolicy);

}  // namespace vell::messages
