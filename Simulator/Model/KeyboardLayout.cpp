#include "Simulator/Model/KeyboardLayout.h"

#include <map>

namespace vell::sim {

std::optional<std::string> layoutCharacter(KeyboardLayout layout, std::uint16_t keyCode) {
    if (layout == KeyboardLayout::none) return std::nullopt;
    // Virtual key codes number the keys by their place on the keyboard, not by what they type.
    static const std::map<std::uint16_t, std::string> kUnitedStates = {
        {0, "a"},   {1, "s"},   {2, "d"},   {3, "f"},   {4, "h"},   {5, "g"},   {6, "z"},   {7, "x"},
        {8, "c"},   {9, "v"},   {11, "b"},  {12, "q"},  {13, "w"},  {14, "e"},  {15, "r"},  {16, "y"},
        {17, "t"},  {18, "1"},  {19, "2"},  {20, "3"},  {21, "4"},  {22, "6"},  {23, "5"},  {24, "="},
        {25, "9"},  {26, "7"},  {27, "-"},  {28, "8"},  {29, "0"},  {30, "]"},  {31, "o"},  {32, "u"},
        {33, "["},  {34, "i"},  {35, "p"},  {37, "l"},  {38, "j"},  {39, "'"},  {40, "k"},  {41, ";"},
        {42, "\\"}, {43, ","},  {44, "/"},  {45, "n"},  {46, "m"},  {47, "."},  {49, " "},  {50, "`"},
        {65, "."},  {67, "*"},  {69, "+"},  {75, "/"},  {78, "-"},  {81, "="},  {82, "0"},  {83, "1"},
        {84, "2"},  {85, "3"},  {86, "4"},  {87, "5"},  {88, "6"},  {89, "7"},  {91, "8"},  {92, "9"},
    };
    const auto found = kUnitedStates.find(keyCode);
    if (found == kUnitedStates.end()) return std::nullopt;
    return found->second;
}

}  // namespace vell::sim
