#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Input/KeyCombination.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

PlistData bytes(const std::string& text) { return PlistData(text.begin(), text.end()); }

TEST(KeyCombinationTest, StoredAsExactlyTwoIntegers) {
    EXPECT_EQ(encodeKeyCombination({0, Modifiers::command}), bytes("[0,8]"));
    EXPECT_EQ(decodeOptionalKeyCombination(bytes("[49, 9]")), (KeyCombination{49, 9}));
    EXPECT_EQ(decodeOptionalKeyCombination(bytes("null")), std::nullopt);
    for (const char* wrong : {"[49]", "[49,8,1]", "[49,\"8\"]", "[49.5,8]", "{\"key\":49}", "49", "[49,8", ""}) {
        EXPECT_THROW(decodeOptionalKeyCombination(bytes(wrong)), SettingsDecodingError) << wrong;
    }
}

TEST(KeyCombinationTest, ModifiersBecomeCarbonMasks) {
    EXPECT_EQ((KeyCombination{0, Modifiers::control | Modifiers::option | Modifiers::shift | Modifiers::command}).carbonFlags(),
              0x1000u | 0x800u | 0x200u | 0x100u);
    EXPECT_EQ((KeyCombination{0, 16 | Modifiers::shift}).carbonFlags(), 0x200u) << "other bits are ignored";
}

}  // namespace
}  // namespace vell
