#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <memory>
#include <optional>

namespace vell {

class ZelBarHost;

// The Zel bar as the menu bar and the person's pointer reach it: one hidden section's items shown just below the
// menu bar of one screen, until it is closed. The application makes it (ZelBarPanel, Vell/ZelBar/Views) and hands
// it to the menu-bar manager, which keeps it as long as it lives. Without the application (before set-up, or once
// it has gone) a show does nothing and a close leaves the navigation state alone. Main thread only.
class ZelBar {
public:
    virtual ~ZelBar() = default;

    // Gives the bar the application. Once.
    virtual void setUp(std::weak_ptr<ZelBarHost> host) = 0;
    // The caller passes the section the bar shows and the screen with the active menu bar.
    virtual void show(MenuBarSectionName section, const Screen& screen, bool triggeredByHotkey) = 0;
    virtual void close() = 0;

    virtual std::optional<MenuBarSectionName> currentSection() const = 0;
    bool isPresented() const { return currentSection().has_value(); }
    // The screen of the current showing; none while closed.
    virtual std::optional<Screen> screen() const = 0;
    // Shown by hotkey with the hotkey location on: the bar follows the pointer.
    virtual bool hotkeyLocationOverride() const = 0;
    // In AppKit's global space; where it last was once closed.
    virtual Rect frame() const = 0;
    // Whether the pointer is over the presented bar or within 15 points of it.
    virtual bool isPointerNear() const = 0;
    // Returns once the bar's window is no longer visible, or after `timeout`; at once while it is not.
    virtual Task<void> waitUntilInvisible(Duration timeout) = 0;
};

}  // namespace vell
