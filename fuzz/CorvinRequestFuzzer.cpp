#include "Platform/XPC/MessageCoder.h"
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "fuzz/Support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

// A message as the capture service receives it: bytes off the socket, the plumbing's decoding, then the request's.
// A request that decodes must encode again and read back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = vell::decodeMessage(vell::fuzz::bytesOf(data, size));
    if (!message) return 0;
    try {
        const auto request = vell::Corvin::Request::decode(*message);
        const auto encoded = request.encoded();
        // Compared as bytes, so that a scale that is not a number reads back as itself.
        vell::fuzz::require(vell::encodeMessage(vell::Corvin::Request::decode(encoded).encoded()) == vell::encodeMessage(encoded),
                            "a decoded record crosses again unchanged");
    } catch (const vell::MessageDecodingError&) {
    }
    return 0;
}
