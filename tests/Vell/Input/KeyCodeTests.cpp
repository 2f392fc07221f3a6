#include "Vell/Input/KeyCode.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

// Key codes name places on the keyboard; the U.S. layout decides what each types.
TEST(KeyCodeTest, TypesWhatTheUSLayoutPutsOnTheKeyWithoutModifiers) {
    const struct {
        std::int64_t code;
        const char* character;
    } cases[] = {
        {0, "a"},  {11, "b"}, {22, "6"},  {23, "5"},  {29, "0"},  {27, "-"},  {24, "="},  {33, "["},
        {30, "]"}, {42, "\\"}, {41, ";"}, {39, "'"},  {43, ","},  {47, "."},  {44, "/"},  {50, "`"},
        {49, " "}, {82, "0"}, {92, "9"},  {67, "*"},  {69, "+"},  {78, "-"},  {75, "/"},  {81, "="},
    };
    for (const auto& [code, character] : cases) EXPECT_EQ(KeyCode{code}.character(), character) << code;
}

TEST(KeyCodeTest, AKeyWithoutAVisibleCharacterOrNoKeyAtAllTypesNothing) {
    // Return, Tab, Delete, Escape, Command, F1, the left arrow, the ISO-only key, no key, a negative code.
    for (const std::int64_t code : {36, 48, 51, 53, 55, 122, 123, 10, 127, -1}) {
        EXPECT_EQ(KeyCode{code}.character(), "") << code;
    }
}

}  // namespace
}  // namespace vell
