/*
 * Builds the nested containers that the header's decoding templates read back, and the text that
 * describes them.
 */
#include "Shared/Messages/MessageCases.h"

#include <fmt/format.h>

namespace vell::messages {

// Reached for zero case keys as well as for several; the error carries the container's own path.
void failForCaseCount(const MessageValue& message) {
    message.fail(MessageDecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
}

XPCMessage encodeCase(std::string_view name, XPCMessage contents) {
    XPCMessage message = XPCMessage::object();
    message[std::string(name)] = std::move(contents);
    return message;
}

XPCMessage emptyContents() {
    return XPCMessage::object();
}

// Once its caller wraps the result with encodeCase, a payload P reads {"sourcePIDs": {"_0": P}}.
XPCMessage unnamedContents(XPCMessage payload) {
    return encodeCase(kUnnamedPayloadKey, std::move(payload));
}

std::string describeCase(std::string_view name, std::string_view details) {
    if (details.empty()) return std::string(name);
    return fmt::format("{}({})", name, details);
}

std::string describeCount(std::size_t count, std::string_view noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

}  // namespace vell::messages
