/*
 * Pins down how messages turn into bytes and back, and what the decoder refuses. Values go through
 * encodeMessage and decodeMessage and must return equal, while hand-built CBOR goes to
 * decodeMessage alone to reach forms the encoder would not be asked for. The two sides fail
 * differently: encoding something other than a keyed container throws an XPCError, whereas
 * decoding bad bytes answers an empty optional and must not throw.
 */
#include "Platform/Coding/Json.h"
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/XPCError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace vell {
namespace {

// Counts from 0 to 255, so a coder that treats a zero, a high bit or a line break specially would
// change at least one byte.
std::vector<std::uint8_t> everyByteValue() {
    std::vector<std::uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(MessageCoderTest, ValuesCrossUnchangedInWidthSignAndBytes) {
    const struct {
        const char* name;
        XPCMessage message;
    } cases[] = {
        {"largest unsigned", {{"requestID", std::numeric_limits<std::uint64_t>::max()}}},
        {"smallest signed", {{"value", std::numeric_limits<std::int64_t>::min()}}},
        {"every byte value", {{"pixels", XPCMessage::binary(everyByteValue())}}},
        {"empty buffer", {{"pixels", XPCMessage::binary({})}}},
        {"megabyte buffer", {{"pixels", XPCMessage::binary(std::vector<std::uint8_t>(1 << 20, 0xA5))}}},
        {"nested records", {{"captureBatch", {{"_0", {{"windowIDs", {1U, 4294967295U}}, {"expectedScale", 2.0}}}}}}},
        {"nulls and text", {{"filePath", nullptr}, {"name", "Menü ✓"}, {"list", {nullptr, 7, nullptr}}}},
        {"infinity", {{"scale", std::numeric_limits<double>::infinity()}}},
        {"empty container", XPCMessage::object()},
    };
    // The assertion on the optional comes first because the comparison dereferences it.
    for (const auto& testCase : cases) {
        const auto decoded = decodeMessage(encodeMessage(testCase.message));
        ASSERT_TRUE(decoded) << testCase.name;
        EXPECT_EQ(*decoded, testCase.message) << testCase.name;
    }

    // These checks pick their rows by position, so the first three rows must keep their places.
    // They read the values back as concrete C++ types, which the comparison in the loop does not
    // do.
    const auto largest = decodeMessage(encodeMessage(cases[0].message));
    EXPECT_EQ((*largest)["requestID"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
    const auto smallest = decodeMessage(encodeMessage(cases[1].message));
    EXPECT_EQ((*smallest)["value"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    const auto buffer = decodeMessage(encodeMessage(cases[2].message));
    ASSERT_TRUE((*buffer)["pixels"].is_binary()) << "a byte buffer must not come back as a list of numbers";
    const std::vector<std::uint8_t> bytes = (*buffer)["pixels"].get_binary();
    EXPECT_EQ(bytes, everyByteValue());
}

// This value cannot be a row of the table above: NaN is unequal even to itself, so the comparison
// there would fail after a perfect round trip.
TEST(MessageCoderTest, NotANumberStaysNotANumber) {
    const auto decoded = decodeMessage(encodeMessage({{"scale", std::numeric_limits<double>::quiet_NaN()}}));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::isnan((*decoded)["scale"].get<double>()));
}

TEST(MessageCoderTest, OnlyKeyedContainersAreMessages) {
    // A list, a number, a text and a null: valid values, yet none has keys at its top level.
    for (const auto& value : {XPCMessage::array({1, 2}), XPCMessage(5), XPCMessage("start"), XPCMessage()}) {
        try {
            encodeMessage(value);
            // Reached when nothing was thrown. The try block takes the place of a plain throw
            // check because the error's code is compared as well.
            ADD_FAILURE() << value.dump() << " was encoded";
        } catch (const XPCError& error) {
            EXPECT_EQ(error.code(), XPCError::Code::invalidMessage);
        }
    }

    // One byte too many and one too few around an otherwise good message: decoding has to use up
    // the buffer exactly, neither ignoring a rest nor filling in what is lacking.
    auto withTrailingByte = encodeMessage({{"start", XPCMessage::object()}});
    withTrailingByte.push_back(0);
    auto truncated = encodeMessage({{"start", XPCMessage::object()}});
    truncated.pop_back();
    // The encoded list and number are well-formed CBOR and are refused for their kind alone.
    const std::vector<std::vector<std::uint8_t>> notMessages = {
        {},
        XPCMessage::to_cbor(XPCMessage::array({1, 2})),
        XPCMessage::to_cbor(XPCMessage(42)),
        {0xff, 0x00, 0x13},
        withTrailingByte,
        truncated,
    };
    for (const auto& bytes : notMessages) EXPECT_FALSE(decodeMessage(bytes)) << bytes.size() << " bytes";
}

std::vector<std::uint8_t> nestedArrays(std::size_t depth) {
    std::vector<std::uint8_t> bytes{0xa1, 0x61, 'v'};  // {"v": [[[...0...]]]}
    // With a depth of 2 the bytes are a1 61 76 81 81 00, which is {"v": [[0]]}. Each 0x81 opens a
    // list of one item, so a level costs a single byte and deep nesting stays cheap to send.
    bytes.insert(bytes.end(), depth, 0x81);
    bytes.push_back(0x00);
    return bytes;
}

// Headers claim what they like; decoding answers none instead of throwing, overflowing the stack or wrapping.
TEST(MessageCoderTest, HostileBytesDecodeToNothing) {
    const std::uint8_t all = 0xff;
    // Most rows put the bad item under the key "v", so that the outer container is acceptable and
    // the item itself has to be the cause of the refusal.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"9-byte list header claiming 2^64 - 1 items", {0x9b, all, all, all, all, all, all, all, all}},
        {"keyed container claiming 2^64 - 1 entries", {0xbb, all, all, all, all, all, all, all, all}},
        {"list inside a container claiming 2^32 items", {0xa1, 0x61, 'v', 0x9a, all, all, all, all}},
        {"byte string longer than the message", {0xa1, 0x61, 'v', 0x5a, 0x7f, all, all, all, 0x00}},
        {"text longer than the message", {0xa1, 0x61, 'v', 0x7b, 0, 0, 0, 1, 0, 0, 0, 0, 'x'}},
        {"nesting a hundred thousand lists deep", nestedArrays(100'000)},
        {"integer below -2^63", {0xa1, 0x61, 'v', 0x3b, all, all, all, all, all, all, all, all}},
        {"text that is not UTF-8", {0xa1, 0x61, 'v', 0x62, 0xc3, 0x28}},
        {"key that is not text", {0xa1, 0x01, 0x02}},
        {"tagged value", {0xa1, 0x61, 'v', 0xc1, 0x00}},
        {"undefined", {0xa1, 0x61, 'v', 0xf7}},
        {"break outside an open-ended item", {0xa1, 0x61, 'v', 0xff}},
        {"open-ended list without its break", {0xa1, 0x61, 'v', 0x9f, 0x01, 0x02}},
        {"open-ended text with a byte-string chunk", {0xa1, 0x61, 'v', 0x7f, 0x41, 'x', 0xff}},
    };
    for (const auto& testCase : cases) {
        // Declared outside the macro so that the result can still be checked after the statement
        // that must not throw.
        std::optional<XPCMessage> decoded;
        EXPECT_NO_THROW(decoded = decodeMessage(testCase.bytes)) << testCase.name;
        EXPECT_FALSE(decoded) << testCase.name;
    }
}

TEST(MessageCoderTest, NestingWithinTheLimitAndEveryInt64Decode) {
    // A depth of 100 is accepted and one of 100,000 refused above; the tests leave open where
    // between them the limit lies.
    EXPECT_TRUE(decodeMessage(nestedArrays(100)));
    const std::uint8_t all = 0xff;
    // CBOR stores a negative number n as -1 - n. Here the stored part is 2^63 - 1, which gives
    // -2^63, the smallest value that fits. The refused row above stores 2^64 - 1, which would give
    // -2^64.
    const auto smallest =
        decodeMessage(std::vector<std::uint8_t>{0xa1, 0x61, 'v', 0x3b, 0x7f, all, all, all, all, all, all, all});
    ASSERT_TRUE(smallest);
    EXPECT_EQ(smallest->at("v"), std::numeric_limits<std::int64_t>::min()) << "the sign is kept";
    // An open-ended container holds an open-ended list, which holds 1 and an open-ended text in
    // the chunks "a" and "b". The three closing 0xff bytes end the text, the list and the
    // container in that order, and the chunks join to "ab".
    const auto openEnded =
        decodeMessage(std::vector<std::uint8_t>{0xbf, 0x61, 'v', 0x9f, 0x01, 0x7f, 0x61, 'a', 0x61, 'b', 0xff, 0xff, 0xff});
    ASSERT_TRUE(openEnded);
    EXPECT_EQ(*openEnded, (XPCMessage{{"v", {1, "ab"}}}));
}

}  // namespace
}  // namespace vell
