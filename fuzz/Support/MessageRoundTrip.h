#pragma once

#include "Platform/XPC/MessageCoder.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "fuzz/Support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

namespace vell::fuzz {

// A service message as its receiver gets it: bytes off the socket, the plumbing's decoding, then the record's. A
// record that decodes must encode again and read back the same, compared as bytes so that a number that is not a
// number reads back as itself.
template <class Record>
void checkRoundTrip(const std::uint8_t* data, std::size_t size) {
    const auto message = decodeMessage(bytesOf(data, size));
    if (!message) return;
    try {
        const auto encoded = Record::decode(*message).encoded();
        require(encodeMessage(Record::decode(encoded).encoded()) == encodeMessage(encoded),
                "a decoded record crosses again unchanged");
    } catch (const MessageDecodingError&) {
    }
}

}  // namespace vell::fuzz
