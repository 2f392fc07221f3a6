// One service message as bytes: it decodes to a keyed container or to nothing, a decoded message encodes to bytes
// that decode alike, and every record of both protocols decodes from it or fails with its own error.
#include "Platform/Coding/Json.h"
#include "Platform/XPC/MessageCoder.h"
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/CorvinResponse.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

namespace {

template <class Record>
void decodeAndDescribe(const XPCMessage& message) {
    try {
        Record::decode(message).description();
    } catch (const MessageDecodingError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = decodeMessage(fuzz::bytesOf(data, size));
    if (!message) return 0;
    fuzz::require(message->is_object(), "a message is a keyed container");
    const std::vector<std::uint8_t> encoded = encodeMessage(*message);
    const auto again = decodeMessage(encoded);
    fuzz::require(again.has_value() && encodeMessage(*again) == encoded, "a decoded message crosses again unchanged");
    decodeAndDescribe<Pellis::Request>(*message);
    decodeAndDescribe<Pellis::Response>(*message);
    decodeAndDescribe<Corvin::Request>(*message);
    decodeAndDescribe<Corvin::Response>(*message);
    return 0;
}
