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
    for (const auto& testCase : cases) {
        const auto decoded = decodeMessage(encodeMessage(testCase.message));
        ASSERT_TRUE(decoded) << testCase.name;
        EXPECT_EQ(*decoded, testCase.message) << testCase.name;
    }

    const auto largest = decodeMessage(encodeMessage(cases[0].message));
    EXPECT_EQ((*largest)["requestID"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
    const auto smallest = decodeMessage(encodeMessage(cases[1].message));
    EXPECT_EQ((*smallest)["value"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    const auto buffer = decodeMessage(encodeMessage(cases[2].message));
    ASSERT_TRUE((*buffer)["pixels"].is_binary()) << "a byte buffer must not come back as a list of numbers";
    const std::vector<std::uint8_t> bytes = (*buffer)["pixels"].get_binary();
    EXPECT_EQ(bytes, everyByteValue());
}

TEST(MessageCoderTest, NotANumberStaysNotANumber) {
    const auto decoded = decodeMessage(encodeMessage({{"scale", std::numeric_limits<double>::quiet_NaN()}}));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::isnan((*decoded)["scale"].get<double>()));
}

TEST(MessageCoderTest, OnlyKeyedContainersAreMessages) {
    for (const auto& value : {XPCMessage::array({1, 2}), XPCMessage(5), XPCMessage("start"), XPCMessage()}) {
        try {
            encodeMessage(value);
            ADD_FAILURE() << value.dump() << " was encoded";
        } catch (const XPCError& error) {
            EXPECT_EQ(error.code(), XPCError::Code::invalidMessage);
        }
    }

    auto withTrailingByte = encodeMessage({{"start", XPCMessage::object()}});
    withTrailingByte.push_back(0);
    auto truncated = encodeMessage({{"start", XPCMessage::object()}});
    truncated.pop_back();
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

}  // namespace
}  // namespace vell
