#include "Vell/Foundation/ScreenGeometry.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Vell/Foundation/DisplayCache.h"
#include "Vell/Foundation/ScreenGeometryPlatform.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <functional>
#include <memory>

namespace vell::ScreenGeometry {

namespace {

struct Binding {
    std::mutex lock;
    std::unique_ptr<Platform> platform;
    std::uint64_t generation = 0;
    std::uint64_t bindings = 0;
};

Binding& binding() {
    static Binding instance;
    return instance;
}

void emptyCaches() {
    {
        DisplayCache& cache = DisplayCache::shared();
        std::lock_guard lock(cache.lock);
        cache.menuFrames.clear();
        cache.menuFramePID.reset();
        cache.menuBarHeights.clear();
    }
    PendingHeightRetries& pending = PendingHeightRetries::shared();
    std::lock_guard lock(pending.lock);
    pending.displays.clear();
}

std::optional<Screen> firstScreen(const std::function<bool(const Screen&)>& matches) {
    const auto screens = platform().screens.screens();
    const auto found = std::find_if(screens.begin(), screens.end(), matches);
    if (found == screens.end()) return std::nullopt;
    return *found;
}

}  // namespace

PlatformBinding::PlatformBinding(Screens& screens, Cursor& cursor, Bridging& bridging, Workspace& workspace,
                                 StatusBar& statusBar) {
    emptyCaches();
    std::lock_guard lock(binding().lock);
    assert(!binding().platform && "ScreenGeometry is already bound to a platform");
    binding().platform = std::make_unique<Platform>(Platform{screens, cursor, bridging, workspace, statusBar});
    binding().generation = ++binding().bindings;
}

PlatformBinding::~PlatformBinding() {
    {
        std::lock_guard lock(binding().lock);
        binding().platform.reset();
        binding().generation = 0;
    }
    emptyCaches();
}

Platform& platform() {
    std::lock_guard lock(binding().lock);
    assert(binding().platform && "ScreenGeometry is not bound to a platform");
    return *binding().platform;
}

std::uint64_t currentBinding() {
    std::lock_guard lock(binding().lock);
    return binding().generation;
}

DisplayID displayID(const Screen& screen) { return screen.displayID; }

// The pointer's location comes in the window server's space; screens are in AppKit's, anchored at the primary
// screen (listed first).
std::optional<Screen> screenWithMouse() {
    VELL_ASSERT_MAIN_ACTOR();
    const auto screens = platform().screens.screens();
    if (screens.empty()) return std::nullopt;
    const Point mouse = windowServerToAppKit(platform().cursor.location(), screens.front().frame.height());
    const auto found = std::find_if(screens.begin(), screens.end(), [&](const Screen& s) { return s.frame.contains(mouse); });
    if (found == screens.end()) return std::nullopt;
    return *found;
}

std::optional<Screen> screenWithActiveMenuBar() {
    VELL_ASSERT_MAIN_ACTOR();
    const DisplayID active = platform().bridging.getActiveMenuBarDisplayID();
    return firstScreen([&](const Screen& screen) { return displayID(screen) == active; });
}

bool hasNotch(const Screen& screen) { return screen.auxiliaryTopLeftArea.has_value(); }

std::optional<Rect> frameOfNotch(const Screen& screen) {
    if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return std::nullopt;
    const Rect& left = *screen.auxiliaryTopLeftArea;
    const Rect& right = *screen.auxiliaryTopRightArea;
    const double inset = screen.safeAreaInsets.top;
    return makeRect(left.maxX(), screen.frame.maxY() - inset, right.minX() - left.maxX(), inset);
}

void pruneDisplayCaches() {
    std::set<DisplayID> current;
    for (const Screen& screen : platform().screens.screens()) current.insert(displayID(screen));
    const auto isGone = [&](const auto& entry) { return !current.contains(entry.first); };
    {
        DisplayCache& cache = DisplayCache::shared();
        std::lock_guard lock(cache.lock);
        std::erase_if(cache.menuBarHeights, isGone);
        std::erase_if(cache.menuFrames, isGone);
    }
    PendingHeightRetries& pending = PendingHeightRetries::shared();
    std::lock_guard lock(pending.lock);
    std::erase_if(pending.displays, [&](DisplayID display) { return !current.contains(display); });
}

}  // namespace vell::ScreenGeometry
