#pragma once

#include <cstdint>
#include <limits>

namespace vell {

using WindowLevel = std::int32_t;

// The window-server level keys the system asks levels for, numbered as Core Graphics numbers them.
enum class WindowLevelKey : std::int32_t {
    desktop = 2,
    normal = 4,
    mainMenu = 8,
    status = 9,
    popUpMenu = 11,
    cursor = 19,
};

namespace windowLevels {
inline constexpr WindowLevel minimum = std::numeric_limits<std::int32_t>::min() + 1;
inline constexpr WindowLevel desktop = minimum + 20;
inline constexpr WindowLevel normal = 0;
// Panels that float over the normal windows (NSFloatingWindowLevel).
inline constexpr WindowLevel floating = 3;
// Alerts and panels run modally to the whole application, above the floating ones (NSModalPanelWindowLevel).
inline constexpr WindowLevel modalPanel = 8;
inline constexpr WindowLevel mainMenu = 24;
inline constexpr WindowLevel status = 25;
inline constexpr WindowLevel popUpMenu = 101;
inline constexpr WindowLevel cursor = std::numeric_limits<std::int32_t>::max() - 17;
}  // namespace windowLevels

constexpr WindowLevel windowLevelForKey(WindowLevelKey key) {
    switch (key) {
        case WindowLevelKey::desktop: return windowLevels::desktop;
        case WindowLevelKey::normal: return windowLevels::normal;
        case WindowLevelKey::mainMenu: return windowLevels::mainMenu;
        case WindowLevelKey::status: return windowLevels::status;
        case WindowLevelKey::popUpMenu: return windowLevels::popUpMenu;
        case WindowLevelKey::cursor: return windowLevels::cursor;
    }
    return windowLevels::normal;
}

}  // namespace vell
