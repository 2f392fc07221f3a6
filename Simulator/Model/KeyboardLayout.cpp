/*
 * Translates between key codes and the characters they type, both ways from one table of the
 * United States layout. layoutCharacter looks up a code, while layoutKeyStroke searches for a
 * character and falls back to the small letter for a capital. Other shifted characters, such as
 * "!", are not covered and give an empty stroke, as does the layout `none`.
 */
#include "Simulator/Model/KeyboardLayout.h"

#include <map>

namespace vell::sim {

namespace {

// Virtual key codes number the keys by their place on the keyboard, not by what they type.
const std::map<std::uint16_t, std::string>& unitedStatesKeys() {
    static const std::map<std::uint16_t, std::string> keys = {
        {0, "a"},   {1, "s"},   {2, "d"},   {3, "f"},   {4, "h"},   {5, "g"},   {6, "z"},   {7, "x"},
        {8, "c"},   {9, "v"},   {11, "b"},  {12, "q"},  {13, "w"},  {14, "e"},  {15, "r"},  {16, "y"},
        {17, "t"},  {18, "1"},  {19, "2"},  {20, "3"},  {21, "4"},  {22, "6"},  {23, "5"},  {24, "="},
        {25, "9"},  {26, "7"},  {27, "-"},  {28, "8"},  {29, "0"},  {30, "]"},  {31, "o"},  {32, "u"},
        {33, "["},  {34, "i"},  {35, "p"},  {37, "l"},  {38, "j"},  {39, "'"},  {40, "k"},  {41, ";"},
        {42, "\\"}, {43, ","},  {44, "/"},  {45, "n"},  {46, "m"},  {47, "."},  {49, " "},  {50, "`"},
        {65, "."},  {67, "*"},  {69, "+"},  {75, "/"},  {78, "-"},  {81, "="},  {82, "0"},  {83, "1"},
        {84, "2"},  {85, "3"},  {86, "4"},  {87, "5"},  {88, "6"},  {89, "7"},  {91, "8"},  {92, "9"},
    };
    return keys;
}

// The main keyboard's key typing the character unshifted: the lowest code, which keys the main block before the
// keypad.
std::optional<std::uint16_t> keyTyping(std::string_view character) {
    // The map runs in rising key code, so "1" finds 18 before the keypad's 83. "*" is listed only
    // at 67 and so gives the keypad key.
    for (const auto& [keyCode, typed] : unitedStatesKeys()) {
        if (typed == character) return keyCode;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> layoutCharacter(KeyboardLayout layout, std::uint16_t keyCode) {
    if (layout == KeyboardLayout::none) return std::nullopt;
    const auto found = unitedStatesKeys().find(keyCode);
    if (found == unitedStatesKeys().end()) return std::nullopt;
    return found->second;
}

KeyStroke layoutKeyStroke(KeyboardLayout layout, std::string_view character) {
    if (layout == KeyboardLayout::none) return {};
    if (const auto key = keyTyping(character)) return {*key, false};
    // The size is tested first, so an empty string never has its first character read.
    const bool capital = character.size() == 1 && character[0] >= 'A' && character[0] <= 'Z';
    if (!capital) return {};
    const char small = static_cast<char>(character[0] - 'A' + 'a');
    // Safe to dereference only because the table lists every letter from a to z; "Q" becomes "q"
    // and gives key 12 with the flag set.
    return {*keyTyping(std::string_view(&small, 1)), true};
}

}  // namespace vell::sim
