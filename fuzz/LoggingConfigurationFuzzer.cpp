// A "configureLogging" payload as a service receives it: the file path and the rotation policy decode or fail with
// the messages' own error, and a policy brought into its range stays there.
#include "Platform/XPC/MessageCoder.h"
#include "Shared/Messages/LoggingConfigurationCoding.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "fuzz/Support/FuzzInput.h"

#include <cmath>

using namespace vell;

namespace {

// Takes any policy, in range or not, and looks only at its clamped copy. The interval may be 0,
// while the days and the file count must be at least 1.
void requireInRange(const RotationPolicy& policy) {
    const RotationPolicy clamped = policy.clamped();
    fuzz::require(clamped.maxFileSizeBytes <= RotationPolicy::kMaxFileSizeLimit, "size limit in range");
    fuzz::require(std::isfinite(clamped.rotationInterval) && clamped.rotationInterval >= 0 &&
                      clamped.rotationInterval <= RotationPolicy::kMaxRotationInterval,
                  "interval in range");
    fuzz::require(clamped.retentionDays >= 1 && clamped.retentionDays <= RotationPolicy::kMaxRetentionDays,
                  "retention in range");
    fuzz::require(clamped.maxFileCount >= 1 && clamped.maxFileCount <= RotationPolicy::kMaxFileCountLimit,
                  "file count in range");
    // Clamping twice must equal clamping once, or a policy would shift each time it passed
    // through.
    fuzz::require(clamped.clamped() == clamped, "a clamped policy stays as it is");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = decodeMessage(fuzz::bytesOf(data, size));
    if (!message) return 0;
    const messages::MessageValue contents(*message, {});
    std::optional<std::string> filePath;
    std::optional<RotationPolicy> policy;
    // Path and policy are read in separate blocks, so an unreadable path leaves just that optional
    // empty and the policy is still checked. An exception of another type is not caught and ends
    // the run as a crash.
    try {
        filePath = messages::decodeLogFilePath(contents);
    } catch (const MessageDecodingError&) {
    }
    try {
        policy = messages::decodeRotationPolicy(contents);
    } catch (const MessageDecodingError&) {
    }
    if (policy) requireInRange(*policy);
    // The result is dropped: the call is made to run the description over values that are present,
    // missing or out of range.
    messages::describeLoggingConfiguration(filePath, policy);
    // The policy goes in as decoded, not clamped. Only the message's decoding is checked, not its
    // fields, and that holds even when both values are empty.
    const auto again = decodeMessage(encodeMessage(messages::encodeLoggingConfiguration(filePath, policy)));
    fuzz::require(again.has_value(), "a decoded configuration encodes again");
    return 0;
}
