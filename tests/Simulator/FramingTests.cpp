/*
 * Checks the framing of messages on the link: a four-byte length, then the message as CBOR. The
 * decoder is fed with append and emptied with next; a length above its limit already fails in
 * append, while a body that cannot be decoded fails in next.
 */
#include "Simulator/Link/Framing.h"

#include <gtest/gtest.h>

#include <vector>

namespace vell::sim::test {
namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// The most significant byte comes first: 300 becomes 00 00 01 2c.
Bytes header(std::uint32_t length) {
    return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

Bytes concatenated(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<json> decodedInPieces(FrameDecoder& decoder, const Bytes& bytes, std::size_t piece) {
    std::vector<json> messages;
    for (std::size_t start = 0; start < bytes.size(); start += piece) {
        // The last piece may be shorter than the others. The decoder is drained after each piece,
        // since one piece can complete several messages.
        decoder.append(bytes.data() + start, std::min(piece, bytes.size() - start));
        while (auto message = decoder.next()) messages.push_back(std::move(*message));
    }
    return messages;
}

TEST(FrameDecoderTest, MessagesComeOutWholeHoweverTheBytesArrive) {
    const std::vector<json> sent = {{{"id", 1}, {"call", "windowServer.windowCount"}},
                                    json::array(),
                                    {{"text", std::string(300, 'x')}}};
    Bytes stream;
    for (const json& message : sent) stream = concatenated({stream, encodeFrame(message)});
    // These sizes split the stream inside the four-byte header, right at its end and just past it,
    // and finally not at all.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{5}, stream.size()}) {
        FrameDecoder decoder(512);
        EXPECT_EQ(decodedInPieces(decoder, stream, piece), sent) << "in pieces of " << piece;
    }
}

// The whole frame was kept before its header was looked at.
TEST(FrameDecoderTest, AFrameAboveTheLimitIsRefusedOnceItsHeaderIsIn) {
    const Bytes tooLarge = header(17);
    FrameDecoder decoder(16);
    // Three header bytes must pass; the fourth completes the length 17, one above the limit.
    for (std::size_t index = 0; index + 1 < tooLarge.size(); ++index) decoder.append(&tooLarge[index], 1);
    EXPECT_THROW(decoder.append(&tooLarge.back(), 1), FramingError);

    // A good frame in front does not save the oversized one behind it.
    const Bytes withBody = concatenated({encodeFrame(json::array()), header(1u << 30), Bytes(4096, 0xa0)});
    FrameDecoder another(16);
    EXPECT_THROW(another.append(withBody.data(), withBody.size()), FramingError);
}

TEST(FrameDecoderTest, AFrameAtTheLimitIsTaken) {
    const Bytes frame = encodeFrame(std::string(10, 'x'));  // a text header byte and ten bytes
    // The limit counts the body without its four header bytes, 11 bytes here.
    FrameDecoder decoder(frame.size() - 4);
    decoder.append(frame.data(), frame.size());
    EXPECT_EQ(decoder.next(), json(std::string(10, 'x')));
}

TEST(FrameDecoderTest, AFrameThatIsNotCborIsRefused) {
    // A length of 0 leaves nothing to decode, and 0xff is CBOR's break code with nothing open to
    // end.
    for (const Bytes& bytes : {header(0), concatenated({header(2), {0xff, 0x00}})}) {
        FrameDecoder decoder(16);
        decoder.append(bytes.data(), bytes.size());
        EXPECT_THROW(decoder.next(), FramingError);
    }
}

}  // namespace
}  // namespace vell::sim::test
