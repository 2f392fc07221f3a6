/*
 * Checks the coded form of a window record: its key names and their order, the nested pairs for
 * the bounds, and the absence of keys for names that are not there. Records are written to JSON,
 * carried through CBOR and read back to show that nothing is lost. Reading tolerates unknown keys
 * and null names, but a required field that is absent, or a field of the wrong type or range,
 * makes the whole record fail with one error type.
 */
#include "Platform/Coding/Json.h"
#include "Shared/WindowServer/WindowInfo+Coding.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The half point in x shows that coordinates keep their fractions.
const WindowInfo kTitled{120, 80001, makeRect(10.5, 0, 30, 37), 25, "Item-1", "Example", true};
// Collects the edge values: a negative owner, a negative origin, a zero width, a layer near the
// 32-bit minimum and no names.
const WindowInfo kUntitled{121, -1, makeRect(-5, 2, 0, 24), -2147483627, std::nullopt, std::nullopt, false};

// Takes ordered_json because it keeps keys in the order they were written; plain json sorts them,
// which would hide a change of order.
std::vector<std::string> keysOf(const ordered_json& coded) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : coded.items()) keys.push_back(key);
    return keys;
}

TEST(WindowInfoCodingTest, WritesTheFieldsUnderTheirNamesInOrder) {
    const ordered_json coded = kTitled;
    EXPECT_EQ(keysOf(coded), (std::vector<std::string>{"windowID", "ownerPID", "bounds", "layer", "title", "ownerName",
                                                       "isOnScreen"}));
    // The bounds are two pairs, origin then size, and whole coordinates are written as floating
    // point, so 0 becomes 0.0.
    EXPECT_EQ(coded.dump(), R"({"windowID":120,"ownerPID":80001,"bounds":[[10.5,0.0],[30.0,37.0]],"layer":25,)"
                            R"("title":"Item-1","ownerName":"Example","isOnScreen":true})");
}

TEST(WindowInfoCodingTest, AbsentNamesAreLeftOut) {
    const ordered_json coded = kUntitled;
    EXPECT_EQ(keysOf(coded), (std::vector<std::string>{"windowID", "ownerPID", "bounds", "layer", "isOnScreen"}));
}

TEST(WindowInfoCodingTest, ReadsBackWhatItWroteThroughCBOR) {
    for (const WindowInfo& window : {kTitled, kUntitled}) {
        const json coded = window;
        EXPECT_EQ(json::from_cbor(json::to_cbor(coded)).get<WindowInfo>(), window);
    }
}

TEST(WindowInfoCodingTest, ReadingIgnoresOtherKeysAndTakesNullNamesAsAbsent) {
    json coded = kUntitled;
    coded["extra"] = "ignored";
    // A null title reads the same as a title key that is not there.
    coded["title"] = nullptr;
    EXPECT_EQ(coded.get<WindowInfo>(), kUntitled);
}

TEST(WindowInfoCodingTest, AMissingOrMistypedFieldFailsTheWholeRecord) {
    // Starts from a good record and changes one key, so each case fails for that reason alone. A
    // discarded value means "remove the key", which leaves null and every other ordinary value
    // free to be stored.
    const auto changed = [](const char* key, json value) {
        json coded = kTitled;
        if (value.is_discarded()) {
            coded.erase(key);
        } else {
            coded[key] = std::move(value);
        }
        return coded;
    };
    const json missing(json::value_t::discarded);
    // The range cases are one past the limit: 4294967296 is 2^32, just beyond an unsigned 32-bit
    // number, and 2147483648 is 2^31, just beyond a signed one. A title may be absent or null, but
    // a number in its place is still an error.
    const struct {
        const char* change;
        json coded;
    } cases[] = {
        {"no isOnScreen", changed("isOnScreen", missing)},
        {"no windowID", changed("windowID", missing)},
        {"no ownerPID", changed("ownerPID", missing)},
        {"no bounds", changed("bounds", missing)},
        {"no layer", changed("layer", missing)},
        {"windowID negative", changed("windowID", -1)},
        {"windowID beyond 32 bits", changed("windowID", 4294967296)},
        {"ownerPID beyond 32 bits", changed("ownerPID", 2147483648)},
        {"layer not an integer", changed("layer", 2.5)},
        {"bounds flat", changed("bounds", {10.5, 0, 30, 37})},
        {"bounds with a short pair", changed("bounds", {{10.5, 0}, {30}})},
        {"bounds with text", changed("bounds", {{10.5, "0"}, {30, 37}})},
        {"title not text", changed("title", 7)},
        {"ownerName not text", changed("ownerName", false)},
        {"isOnScreen not a flag", changed("isOnScreen", 1)},
        {"not a keyed record", json::array({1, 2})},
    };
    for (const auto& testCase : cases) {
        // The expected type is the same even for an array in place of a record, so a caller has a
        // single error to catch.
        EXPECT_THROW(testCase.coded.get<WindowInfo>(), WindowInfoDecodingError) << testCase.change;
    }
}

}  // namespace
}  // namespace vell
