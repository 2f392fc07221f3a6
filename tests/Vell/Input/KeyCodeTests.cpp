#include "Platform/Events/Keyboard.h"
#include "Vell/Input/KeyCode.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

// Keys on a simulated Mac, whose keyboard layout its scenario sets.
class KeyCodeTest : public sim::test::SimulatedMacTest {
protected:
    Keyboard& keyboard = platform.keyboard();
};

// Key codes name places on the keyboard; the U.S. layout decides what each types.
TEST_F(KeyCodeTest, TypesWhatTheUSLayoutPutsOnTheKeyWithoutModifiers) {
    const struct {
        std::int64_t code;
        const char* character;
    } cases[] = {
        {0, "a"},  {11, "b"}, {22, "6"},  {23, "5"},  {29, "0"},  {27, "-"},  {24, "="},  {33, "["},
        {30, "]"}, {42, "\\"}, {41, ";"}, {39, "'"},  {43, ","},  {47, "."},  {44, "/"},  {50, "`"},
        {49, " "}, {82, "0"}, {92, "9"},  {67, "*"},  {69, "+"},  {78, "-"},  {75, "/"},  {81, "="},
    };
    for (const auto& [code, character] : cases) EXPECT_EQ(KeyCode{code}.character(keyboard), character) << code;
}

TEST_F(KeyCodeTest, AKeyWithoutAVisibleCharacterOrNoKeyAtAllTypesNothing) {
    // Return, Tab, Delete, Escape, Command, F1, the left arrow, the ISO-only key, no key, codes no keyboard has.
    for (const std::int64_t code : {36LL, 48LL, 51LL, 53LL, 55LL, 122LL, 123LL, 10LL, 127LL, -1LL, 65536LL, 4294967345LL}) {
        EXPECT_EQ(KeyCode{code}.character(keyboard), "") << code;
    }
}

TEST_F(KeyCodeTest, WithoutAnASCIICapableLayoutNoKeyTypesAnything) {
    world.setKeyboardLayout(sim::KeyboardLayout::none);
    EXPECT_EQ(KeyCode{0}.character(keyboard), "");
    world.setKeyboardLayout(sim::KeyboardLayout::unitedStates);
    EXPECT_EQ(KeyCode{0}.character(keyboard), "a") << "a change of layout shows at once";
}

TEST(KeyCodeNamesTest, SixtySixNamesFromTheirCodePoints) {
    const auto& names = KeyCode::keyNames();
    EXPECT_EQ(names.size(), 66u);
    const struct {
        std::int64_t code;
        const char* name;
    } cases[] = {
        {49, "Space"},      {48, "\u21E5"}, {114, "?\u20DD"}, {122, "F1"},        {90, "F20"},
        {64, "F17"},        {126, "\u2191"}, {57, "\u21EA"},  {59, "\u2303"},      {62, "\u2303"},
        {54, "\u2318"},     {74, "\U0001F507"}, {83, "1\u20E3"}, {78, "-\u20E3"}, {65, ".\u20E3"},
        {63, "\U0001F310\uFE0E\uFE0E"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(names.at(KeyCode{code}), name) << code;
    EXPECT_FALSE(names.contains(KeyCode{18})) << "the 1 of the main block has no name: it types its character";
}

}  // namespace
}  // namespace vell
