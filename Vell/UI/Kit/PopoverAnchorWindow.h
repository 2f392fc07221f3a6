#pragma once

#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowLevel.h"

#include <memory>

class QWidget;

namespace vell {

// The invisible 1 x 1 point window the editor popovers are shown from: a borderless, clear Qt window at level 25
// that lets clicks through, takes no focus and has no shadow, shown on the window server with its clear pixels by
// the window layer (Vell/Windowing). Each editor panel owns one; its window is made on first use and then only
// moved, shown and hidden, never closed while the anchor lives. Main thread only.
class PopoverAnchorWindow {
public:
    // The view popovers are shown from: the window's whole content, in AppKit's global space.
    struct ContentView {
        Rect frame;
    };

    static constexpr WindowLevel kLevel = windowLevels::status;  // 25

    PopoverAnchorWindow();
    ~PopoverAnchorWindow();
    PopoverAnchorWindow(const PopoverAnchorWindow&) = delete;
    PopoverAnchorWindow& operator=(const PopoverAnchorWindow&) = delete;

    // Places the window at the middle of the screen's visible frame, just below the menu bar, shows it whether or
    // not the application is active, and answers its content view.
    const ContentView& show(const Screen& screen);
    // Hides the window, when one is made, until the next showing.
    void orderOut();

    // None until the first showing.
    const QWidget* window() const { return window_.get(); }

private:
    std::unique_ptr<QWidget> window_;
    ContentView contentView_;
};

}  // namespace vell
