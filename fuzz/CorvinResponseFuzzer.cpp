#include "Platform/XPC/MessageCoder.h"
#include "Shared/Messages/CorvinResponse.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "fuzz/Support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

// A reply as the application receives it from the capture service: the plumbing's decoding, then the response's.
// A response that decodes must encode again and read back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = vell::decodeMessage(vell::fuzz::bytesOf(data, size));
    if (!message) return 0;
    try {
        const auto response = vell::Corvin::Response::decode(*message);
        const auto encoded = response.encoded();
        // Compared as bytes, so that a scale that is not a number reads back as itself.
        vell::fuzz::require(vell::encodeMessage(vell::Corvin::Response::decode(encoded).encoded()) == vell::encodeMessage(encoded),
                            "a decoded record crosses again unchanged");
    } catch (const vell::MessageDecodingError&) {
    }
    return 0;
}
