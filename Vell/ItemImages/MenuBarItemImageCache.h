#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

#include <vector>

namespace vell {

class AppState;

// The images of the menu-bar items, captured for the places that show them (the layout pane, the search panel,
// the application's own bar), with the icons of their applications as a fallback. This form keeps no images
// yet: it says what it was asked to do.
class MenuBarItemImageCache {
public:
    explicit MenuBarItemImageCache(DiagLog log = DiagLog("MenuBarItemImageCache")) : log_(std::move(log)) {}
    virtual ~MenuBarItemImageCache() = default;
    MenuBarItemImageCache(const MenuBarItemImageCache&) = delete;
    MenuBarItemImageCache& operator=(const MenuBarItemImageCache&) = delete;

    // Captures and stores the images of the items of `sections`, unless an item moved within the last second
    // (`skipRecentMoveCheck` ignores that) or nothing needs them (`force` ignores that).
    virtual Task<void> updateCache(std::vector<MenuBarSectionName> sections, bool skipRecentMoveCheck = false,
                                   bool force = false);
    // Forgets the fallback icon of the process, if one was kept.
    virtual void removeIcon(ProcessID pid);

    // Once, from the application's set-up: connects the cache to the application state. This form keeps the
    // state only.
    virtual void performSetup(AppState& appState) { appState_ = &appState; }
    bool hasAppState() const { return appState_ != nullptr; }
    // Writes the cache file; finishes when it is written. This form keeps no images, so it writes nothing.
    virtual Task<void> saveToDisk();

private:
    const DiagLog log_;
    AppState* appState_ = nullptr;
};

}  // namespace vell
