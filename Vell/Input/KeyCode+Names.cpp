#include "Vell/Input/KeyCode.h"

namespace vell {

namespace {

// A keypad key shows its character in a keycap.
std::string keycap(const char* character) { return std::string(character) + "\u20E3"; }

std::unordered_map<KeyCode, std::string> makeKeyNames() {
    return {
        {{49}, "Space"},
        // Editing keys.
        {{48}, "\u21E5"}, {{36}, "\u23CE"}, {{51}, "\u232B"}, {{117}, "\u2326"}, {{53}, "\u238B"},
        {{71}, "\u2327"}, {{76}, "\u2324"}, {{114}, "?\u20DD"},
        // Function keys.
        {{122}, "F1"}, {{120}, "F2"}, {{99}, "F3"}, {{118}, "F4"}, {{96}, "F5"}, {{97}, "F6"}, {{98}, "F7"},
        {{100}, "F8"}, {{101}, "F9"}, {{109}, "F10"}, {{103}, "F11"}, {{111}, "F12"}, {{105}, "F13"},
        {{107}, "F14"}, {{113}, "F15"}, {{106}, "F16"}, {{64}, "F17"}, {{79}, "F18"}, {{80}, "F19"}, {{90}, "F20"},
        // Page and arrow keys.
        {{116}, "\u21DE"}, {{121}, "\u21DF"}, {{115}, "\u2196"}, {{119}, "\u2198"}, {{123}, "\u2190"},
        {{124}, "\u2192"}, {{125}, "\u2193"}, {{126}, "\u2191"},
        // Modifier keys, left and right alike.
        {{57}, "\u21EA"}, {{59}, "\u2303"}, {{62}, "\u2303"}, {{58}, "\u2325"}, {{61}, "\u2325"}, {{56}, "\u21E7"},
        {{60}, "\u21E7"}, {{55}, "\u2318"}, {{54}, "\u2318"},
        // Volume keys.
        {{72}, "\U0001F50A"}, {{73}, "\U0001F509"}, {{74}, "\U0001F507"},
        // The keypad.
        {{82}, keycap("0")}, {{83}, keycap("1")}, {{84}, keycap("2")}, {{85}, keycap("3")}, {{86}, keycap("4")},
        {{87}, keycap("5")}, {{88}, keycap("6")}, {{89}, keycap("7")}, {{91}, keycap("8")}, {{92}, keycap("9")},
        {{65}, keycap(".")}, {{75}, keycap("/")}, {{81}, keycap("=")}, {{78}, keycap("-")}, {{67}, keycap("*")},
        {{69}, keycap("+")},
        // The globe key, as text rather than emoji.
        {{63}, "\U0001F310\uFE0E\uFE0E"},
    };
}

}  // namespace

const std::unordered_map<KeyCode, std::string>& KeyCode::keyNames() {
    static const std::unordered_map<KeyCode, std::string> names = makeKeyNames();
    return names;
}

}  // namespace vell
