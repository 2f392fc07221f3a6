#pragma once

#include "Platform/Graphics/CGColor.h"

namespace vell {

// The average colour of the menu bar on the current display, with where it was measured. Two are equal when
// their colours are.
struct MenuBarAverageColorInfo {
    enum class Source { menuBarWindow };

    CGColor color;
    Source source = Source::menuBarWindow;

    bool operator==(const MenuBarAverageColorInfo& other) const { return color == other.color; }
};

}  // namespace vell
