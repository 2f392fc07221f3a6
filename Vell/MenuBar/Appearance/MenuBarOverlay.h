#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"

#include <functional>
#include <memory>
#include <optional>

namespace vell {

class Bridging;
class MenuBarAppearanceManager;
struct MenuBarOverlayHost;
class Screens;
class WindowServer;
class Workspace;

// One overlay over a screen's menu bar as the appearance manager keeps it: asked to show, and closed for good when
// the manager lets it go. The application's host hands the manager what makes them (MenuBarOverlayHost::makeOverlay:
// MenuBarOverlayPanel, Vell/MenuBar/Appearance/Views). Main thread only.
class MenuBarOverlay {
public:
    // What an overlay works with, all of which outlive it.
    struct Dependencies {
        MenuBarAppearanceManager& appearanceManager;
        const Bridging& bridging;
        WindowServer& windowServer;
        // The application; the overlay does nothing once it is gone.
        std::weak_ptr<const MenuBarOverlayHost> host;
        // Where Space changes and the applications in front come from, and which screen is the main one; the
        // overlay follows neither without them.
        Workspace* workspace = nullptr;
        Screens* screens = nullptr;
        // Reads the frame of the frontmost application's menus on a screen, fresh or from the per-display cache;
        // the screen geometry's reading when left out.
        std::function<std::optional<Rect>(const Screen& screen, bool bypassingCache)> readApplicationMenuFrame;
    };

    virtual ~MenuBarOverlay() = default;

    // A request to show, which it follows once requests have been quiet a moment.
    virtual void requestShow() = 0;
    // Ends its work and takes it off screen for good.
    virtual void close() = 0;
};

}  // namespace vell
