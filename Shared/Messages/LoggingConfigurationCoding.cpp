/*
 * Codes the logging configuration as a message, reads it back and describes it for logs. The file
 * path and the rotation policy are independent, so either can be absent without affecting the
 * other. The two visitor operators unpack a LoggingConfiguration and pass it to the free functions
 * here.
 */
#include "Shared/Messages/LoggingConfigurationCoding.h"

#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/Diagnostics/RotationPolicy+Coding.h"

#include <fmt/format.h>

namespace vell::messages {
namespace {

constexpr std::string_view kFilePathKey = "filePath";
constexpr std::string_view kRotationPolicyKey = "rotationPolicy";

std::string describePolicy(const RotationPolicy& policy) {
    return fmt::format(
        "RotationPolicy(maxFileSizeBytes: {}, rotationInterval: {}, retentionDays: {}, maxFileCount: {})",
        policy.maxFileSizeBytes, doubleDescription(policy.rotationInterval), policy.retentionDays, policy.maxFileCount);
}

}  // namespace

XPCMessage encodeLoggingConfiguration(const std::optional<std::string>& filePath,
                                      const std::optional<RotationPolicy>& rotationPolicy) {
    XPCMessage contents = XPCMessage::object();
    // Tests presence and not content, so an empty path is still written.
    if (filePath) contents[kFilePathKey] = *filePath;
    if (rotationPolicy) contents[kRotationPolicyKey] = *rotationPolicy;
    return contents;
}

std::optional<std::string> decodeLogFilePath(const MessageValue& contents) {
    const auto filePath = contents.ifPresent(kFilePathKey);
    if (!filePath) return std::nullopt;
    // Only a missing value counts as absent; one that is present has to be read as text.
    return filePath->text();
}

std::optional<RotationPolicy> decodeRotationPolicy(const MessageValue& contents) {
    const auto policy = contents.ifPresent(kRotationPolicyKey);
    if (!policy) return std::nullopt;
    // The policy has a decoding error type of its own, which is why it is named here.
    return policy->decodeForeign<RotationPolicy, RotationPolicyDecodingError>();
}

LoggingConfiguration decodeLoggingConfiguration(const MessageValue& contents) {
    // Braced initialisers run left to right, so the path is read first and its failure comes
    // before one of the policy.
    return {decodeLogFilePath(contents), decodeRotationPolicy(contents)};
}

XPCMessage RequestPayloadContents::operator()(const LoggingConfiguration& configuration) const {
    return encodeLoggingConfiguration(configuration.filePath, configuration.rotationPolicy);
}

std::string RequestPayloadDetails::operator()(const LoggingConfiguration& configuration) const {
    return describeLoggingConfiguration(configuration.filePath, configuration.rotationPolicy);
}

std::string describeLoggingConfiguration(const std::optional<std::string>& filePath,
                                         const std::optional<RotationPolicy>& rotationPolicy) {
    // With neither value set this gives "filePath: nil, rotationPolicy: nil".
    return fmt::format("filePath: {}, rotationPolicy: {}", filePath.value_or("nil"),
                       rotationPolicy ? describePolicy(*rotationPolicy) : "nil");
}

}  // namespace vell::messages
