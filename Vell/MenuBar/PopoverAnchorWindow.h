#pragma once

#include "Platform/Screens/Screen.h"
#include "Vell/Foundation/RegisteredWindow.h"

#include <memory>

namespace vell {

// The invisible 1 x 1 point window the editor popovers are shown from: borderless and clear, at level 25, letting
// clicks through, without a shadow. Each editor panel owns one; its window is made on first use and then only
// moved and ordered front, never closed while the anchor lives. Main thread only.
class PopoverAnchorWindow {
public:
    // The view popovers are shown from: the window's whole content, in AppKit's global space.
    struct ContentView {
        Rect frame;
    };

    static constexpr WindowLevel kLevel = windowLevels::status;  // 25

    // Places the window at the middle of the screen's visible frame, just below the menu bar, orders it front
    // whether or not the application is active, and answers its content view.
    const ContentView& show(const Screen& screen);

    // None until the first showing.
    const RegisteredWindow* window() const { return window_.get(); }

private:
    std::unique_ptr<RegisteredWindow> window_;
    ContentView contentView_;
};

}  // namespace vell
