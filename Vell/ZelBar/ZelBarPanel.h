#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

#include <optional>

namespace vell {

class AppNavigationState;

// The Zel bar's panel, owned by the menu-bar manager. This form has no content yet: showing it records what it
// shows, where and why, places it below the menu bar and marks it presented in the navigation state; closing
// clears all that. Its frame stays where it last was once closed, as a window's does. Main thread only.
class ZelBarPanel {
public:
    static constexpr double kHeight = 26;

    // The navigation state must outlive the panel.
    explicit ZelBarPanel(AppNavigationState& navigation) : navigation_(navigation) {}

    // With `triggeredByHotkey` the bar would follow the location set for hotkey shows.
    void show(MenuBarSectionName section, const Screen& screen, bool triggeredByHotkey);
    void close();

    std::optional<MenuBarSectionName> currentSection() const { return currentSection_; }
    std::optional<Screen> screen() const { return screen_; }
    bool isTriggeredByHotkey() const { return isTriggeredByHotkey_; }
    bool isPresented() const { return currentSection_.has_value(); }
    // In AppKit's global space.
    Rect frame() const { return frame_; }
    // Whether the pointer is over the presented bar or within 15 points of it. A closed bar's frame is only where
    // it last was, and holds nothing.
    bool isPointerNear() const;

private:
    void setPresented(bool presented) const;

    AppNavigationState& navigation_;
    std::optional<MenuBarSectionName> currentSection_;
    std::optional<Screen> screen_;
    bool isTriggeredByHotkey_ = false;
    Rect frame_;
};

}  // namespace vell
