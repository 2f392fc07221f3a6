#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <cstdint>
#include <string>

namespace vell {

// One of this application's own windows as the window server lists it, at a fixed level: ordered in at a frame,
// moved, ordered out. It works with the window server of the platform bound to the process (PlatformBinding);
// a window ordered in under one binding is forgotten, not ordered out, once another binding (or none) holds, as
// that window server has gone with its platform. Main thread only.
class RegisteredWindow {
public:
    RegisteredWindow(std::string title, WindowLevel level, bool ignoresMouseEvents);
    // Orders the window out.
    ~RegisteredWindow();
    RegisteredWindow(const RegisteredWindow&) = delete;
    RegisteredWindow& operator=(const RegisteredWindow&) = delete;

    // Places the window at `frame` (AppKit's global space) in front of the other windows of its level, whether or
    // not the application is active; a window already in is moved there. The window server has no call that
    // moves a window, so it is ordered in anew under a new number.
    void orderFront(const Rect& frame);
    void orderOut();

    bool isVisible() const { return isVisible_; }
    // Where the window was last placed, kept once it is ordered out.
    const Rect& frame() const { return frame_; }
    // The window server's number while it lists the window; 0 otherwise, or when it refused the window.
    WindowID windowNumber() const;
    WindowLevel level() const { return level_; }
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }

private:
    bool isListedUnderThisBinding() const;

    const std::string title_;
    const WindowLevel level_;
    const bool ignoresMouseEvents_;
    Rect frame_;
    bool isVisible_ = false;
    WindowID number_ = 0;
    std::uint64_t binding_ = 0;  // the binding the window server listed the window under
};

}  // namespace vell
