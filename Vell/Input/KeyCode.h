#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vell {

// A key by its virtual key code, the number the keyboard reports for the key's place (49 is the space bar).
struct KeyCode {
    std::int64_t rawValue = 0;

    // What the key types on the current ASCII-capable keyboard layout with no modifier held; empty when the
    // layout gives it no character. Asked afresh each time, so a change of layout shows at once.
    std::string character() const;

    bool operator==(const KeyCode&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::KeyCode> {
    std::size_t operator()(const vell::KeyCode& key) const noexcept { return std::hash<std::int64_t>{}(key.rawValue); }
};
