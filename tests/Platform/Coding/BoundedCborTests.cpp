/*
 * Holds a CBOR decoder with bounds to the behaviour of the JSON library's own reader. Two tests
 * feed both the same bytes, first encodings made by the library and then hand-written forms, and
 * compare what they read. The last test lists input the decoder must refuse, some of it valid
 * CBOR.
 */
#include "Platform/Coding/BoundedCbor.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace vell {
namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// What the JSON library's own reader makes of the bytes, written out so that NaN equals NaN.
std::string libraryReading(const Bytes& bytes) {
    // With exceptions off, unreadable bytes give a discarded value instead of a throw, and its
    // dump matches no decoded item.
    return json::from_cbor(bytes, /*strict=*/true, /*allow_exceptions=*/false).dump();
}

TEST(BoundedCborTest, AValueReadsBackAsTheLibrarysOwnReaderReadsIt) {
    // The integers sit where the encoding changes width: 23 fits in the first byte, 24 needs
    // another, and -24 and -25 are the same step for negatives. The 70000-byte binary needs a
    // length of more than 16 bits.
    const json values[] = {
        0, 23, 24, 255, 65535, std::numeric_limits<std::uint64_t>::max(), -1, -24, -25,
        std::numeric_limits<std::int64_t>::min(), 1.5, -0.0, 1e300, std::numeric_limits<double>::infinity(),
        true, false, nullptr, "", "Vell", "Grüße, 東京", json::binary(Bytes(70000, 0xAB)), json::binary({}),
        json::array(), json::array({1, "two", json::array({3.25})}), json::object(),
        json{{"window", 100}, {"image", {{"width", 2}, {"rgba", json::binary(Bytes(16, 7))}}}, {"nested", {{"a", {1}}}}},
    };
    for (const json& value : values) {
        SCOPED_TRACE(value.dump());
        const Bytes bytes = json::to_cbor(value);
        const auto decoded = decodeBoundedCbor(bytes);
        ASSERT_TRUE(decoded);
        // Compared as values as well, because a dump writes infinity as null.
        EXPECT_EQ(*decoded, value);
        EXPECT_EQ(decoded->dump(), libraryReading(bytes));
    }
}

// Forms the library never writes but reads: floats of half and single precision, strings and containers of
// indefinite length, a key given twice.
TEST(BoundedCborTest, EveryFormTheLibraryReadsReadsTheSame) {
    const struct {
        const char* what;
        // For example, f9 c1 00 is a half float with the sign set, exponent 16 and fraction
        // 256/1024, so -(1.25 × 2^(16-15)) = -2.5. The forms of indefinite length end with the
        // break byte ff.
        Bytes bytes;
    } forms[] = {
        {"half 1.0", {0xf9, 0x3c, 0x00}},
        {"half -2.5", {0xf9, 0xc1, 0x00}},
        {"half, smallest subnormal", {0xf9, 0x00, 0x01}},
        {"half infinity", {0xf9, 0x7c, 0x00}},
        {"half NaN", {0xf9, 0x7e, 0x00}},
        {"single 100000.0", {0xfa, 0x47, 0xc3, 0x50, 0x00}},
        {"single NaN", {0xfa, 0x7f, 0xc0, 0x00, 0x00}},
        {"bytes in chunks", {0x5f, 0x42, 0x01, 0x02, 0x41, 0x03, 0xff}},
        {"text in chunks", {0x7f, 0x62, 'V', 'e', 0x62, 'l', 'l', 0xff}},
        {"an array of indefinite length", {0x9f, 0x01, 0x82, 0x02, 0x03, 0xff}},
        {"a map of indefinite length", {0xbf, 0x61, 'a', 0x01, 0x61, 'b', 0xf5, 0xff}},
        {"a key given twice", {0xa2, 0x61, 'k', 0x01, 0x61, 'k', 0x02}},
        {"an integer written long", {0x1b, 0, 0, 0, 0, 0, 0, 0, 0x05}},
    };
    for (const auto& [what, bytes] : forms) {
        SCOPED_TRACE(what);
        const auto decoded = decodeBoundedCbor(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->dump(), libraryReading(bytes));
    }
}

TEST(BoundedCborTest, BytesThatAreNoOneWholeItemWithinBoundsReadAsNone) {
    const struct {
        const char* what;
        // The byte string announces 0x00100000 bytes, about a million, with one following, so a
        // length has to be checked against what is left. The large negative stands for -1 - (2^64
        // - 1), below the signed 64-bit range. Indefinite length exists only for strings, arrays
        // and maps.
        Bytes bytes;
    } refused[] = {
        {"nothing", {}},
        {"a byte string longer than what follows", {0x5a, 0x00, 0x10, 0x00, 0x00, 0x01}},
        {"text that is not UTF-8", {0x62, 0xc3, 0x28}},
        {"a tag", {0xc1, 0x01}},
        {"undefined", {0xf7}},
        {"a negative integer beyond 64 bits", {0x3b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"a map keyed by a number", {0xa1, 0x01, 0x02}},
        {"something after the item", {0x01, 0x02}},
        {"an indefinite string of mixed chunks", {0x5f, 0x61, 'a', 0xff}},
        {"an array without its break", {0x9f, 0x01}},
        {"an integer of indefinite length", {0x1f, 0xff}},
        {"a negative integer of indefinite length", {0x3f, 0xff}},
        {"a tag of indefinite length", {0xdf, 0xff}},
    };
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        EXPECT_EQ(decodeBoundedCbor(bytes), std::nullopt);
    }
}

}  // namespace
}  // namespace vell
