/*
 * Builds the sample frame and the helpers that send messages through the coder or alter a copy.
 */
#include "MessageSamples.h"
#include "Platform/Coding/Json.h"

#include "Platform/XPC/MessageCoder.h"

#include <stdexcept>

namespace vell::test {

Corvin::Frame sampleFrame() {
    // Two 4-byte pixels take 8 bytes, leaving 4 of the 12 as padding.
    return {.windowID = 120,
            .width = 2,
            .height = 1,
            .bytesPerRow = 12,
            .scale = 2,
            .pixels = {0x10, 0x20, 0x30, 0xff, 0x00, 0x00, 0x00, 0x00, 0xaa, 0xbb, 0xcc, 0xdd}};
}

XPCMessage throughWire(const XPCMessage& message) {
    auto received = decodeMessage(encodeMessage(message));
    if (!received) throw std::logic_error("the coder did not read back its own message");
    return *received;
}

XPCMessage changed(XPCMessage message, const std::string& at, XPCMessage value) {
    const XPCMessage::json_pointer pointer(at);
    if (value.is_discarded()) {
        // at() throws if the parent is missing, whereas the assignment below can add a new key.
        message.at(pointer.parent_pointer()).erase(pointer.back());
    } else {
        message[pointer] = std::move(value);
    }
    return message;
}

}  // namespace vell::test
