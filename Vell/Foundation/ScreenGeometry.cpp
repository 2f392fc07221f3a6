/*
 * Answers which screen holds the pointer or the active menu bar and where the notch lies, and
 * clears out per-display records of screens that have gone. The screen lookups ask the bound
 * platform for its list at each call and keep none of it, so they follow a change of displays.
 * Only pruneDisplayCaches changes shared state, and it just removes entries that the height and
 * menu-frame functions put there.
 */
#include "Vell/Foundation/ScreenGeometry.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Events/Cursor.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/DisplayCache.h"

#include <algorithm>
#include <functional>

namespace vell::ScreenGeometry {

namespace {

// Returns a copy, because the list searched is local to the call.
std::optional<Screen> firstScreen(const std::function<bool(const Screen&)>& matches) {
    const auto screens = PlatformBinding::platform().screens().screens();
    const auto found = std::find_if(screens.begin(), screens.end(), matches);
    if (found == screens.end()) return std::nullopt;
    return *found;
}

}  // namespace

DisplayID displayID(const Screen& screen) { return screen.displayID; }

double primaryScreenHeight() {
    const auto screens = PlatformBinding::platform().screens().screens();
    return screens.empty() ? 0 : screens.front().frame.height();
}

// The pointer's location comes in the window server's space; screens are in AppKit's, anchored at the primary
// screen (listed first).
std::optional<Screen> screenWithMouse() {
    requireMainActor();
    Platform& platform = PlatformBinding::platform();
    const auto screens = platform.screens().screens();
    if (screens.empty()) return std::nullopt;
    // The conversion flips y about the primary screen's height: with a height of 900, a pointer at
    // y 100 from the top becomes y 800 from the bottom. The list is known not to be empty here,
    // which front() needs.
    const Point mouse = windowServerToAppKit(platform.cursor().location(), screens.front().frame.height());
    const auto found = std::find_if(screens.begin(), screens.end(), [&](const Screen& s) { return s.frame.contains(mouse); });
    if (found == screens.end()) return std::nullopt;
    return *found;
}

std::optional<Screen> screenWithActiveMenuBar() {
    requireMainActor();
    const DisplayID active = Bridging::bound().getActiveMenuBarDisplayID();
    return firstScreen([&](const Screen& screen) { return displayID(screen) == active; });
}

// Looks at the left area alone, whereas frameOfNotch needs both areas, so callers should still
// test that function's result.
bool hasNotch(const Screen& screen) { return screen.auxiliaryTopLeftArea.has_value(); }

std::optional<Rect> frameOfNotch(const Screen& screen) {
    if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return std::nullopt;
    const Rect& left = *screen.auxiliaryTopLeftArea;
    const Rect& right = *screen.auxiliaryTopRightArea;
    const double inset = screen.safeAreaInsets.top;
    // The notch is the gap between the two areas, hanging from the top edge with y growing
    // upwards. A left area ending at 600, a right one starting at 800, a screen top of 900 and an
    // inset of 32 give x 600, y 868, width 200, height 32.
    return makeRect(left.maxX(), screen.frame.maxY() - inset, right.minX() - left.maxX(), inset);
}

void pruneDisplayCaches() {
    std::set<DisplayID> current;
    for (const Screen& screen : PlatformBinding::platform().screens().screens()) current.insert(displayID(screen));
    const auto isGone = [&](const auto& entry) { return !current.contains(entry.first); };
    {
        // The block releases the cache lock before the pending lock is taken, so the two are not
        // held together here.
        DisplayCache& cache = DisplayCache::shared();
        std::lock_guard lock(cache.lock);
        std::erase_if(cache.menuBarHeights, isGone);
        std::erase_if(cache.menuFrames, isGone);
    }
    PendingHeightRetries& pending = PendingHeightRetries::shared();
    std::lock_guard lock(pending.lock);
    // This removes the mark but does not cancel the retry task itself.
    std::erase_if(pending.displays, [&](DisplayID display) { return !current.contains(display); });
}

}  // namespace vell::ScreenGeometry
