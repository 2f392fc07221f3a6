#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace vell {

class Keyboard;

// A key by its virtual key code, the number the keyboard reports for the key's place (49 is the space bar).
// Stored as the bare integer.
struct KeyCode {
    std::int64_t rawValue = 0;

    // What the key types on the current ASCII-capable keyboard layout with no modifier held; empty when there is
    // no such layout, the translation fails, or the code is outside 0 to 65535. Asked afresh each time, so a
    // change of layout shows at once.
    std::string character(Keyboard& keyboard) const;

    // The display names of the keys whose character says little or nothing (editing, function, arrow,
    // modifier, volume, keypad and globe keys, and the space bar): 66 entries, made once and never changed.
    static const std::unordered_map<KeyCode, std::string>& keyNames();

    bool operator==(const KeyCode&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::KeyCode> {
    std::size_t operator()(const vell::KeyCode& key) const noexcept { return std::hash<std::int64_t>{}(key.rawValue); }
};
