#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"

#include <optional>
#include <string>
#include <vector>

namespace vell {

// Where the HID event manager shows the menu bar's tooltips: one tooltip at a time, which others show too, each
// under a name of its own (its owner), so that one's hide leaves another's tooltip up. Main thread only.
class TooltipDisplay {
public:
    // Shows `text` below `anchor` (AppKit's global space), inside the one of `screens` (the displays as they are,
    // the primary one first) whose frame holds the anchor, `screen` when it does; under `owner`. Hides instead when
    // no screen holds the anchor.
    virtual void show(const std::string& text, Point anchor, const std::vector<Screen>& screens,
                      const std::optional<Screen>& screen, std::optional<std::string> owner) = 0;
    // Hides the tooltip when `owner` is none, when nobody owns it, or when `owner` does.
    virtual void hide(const std::optional<std::string>& owner) = 0;

protected:
    ~TooltipDisplay() = default;
};

}  // namespace vell
