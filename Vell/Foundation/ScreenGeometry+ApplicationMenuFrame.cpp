/*
 * Finds the area that the frontmost application's menus take up on a screen and caches it per
 * display. getApplicationMenuFrame drops frames left from another frontmost application, then
 * answers from DisplayCache or calls computeApplicationMenuFrame, which hit-tests for the menu bar
 * and unites the frames of its enabled menus. For a secondary screen without a usable frame, the
 * computation calls getApplicationMenuFrame for the main screen; that goes one level deep, because
 * the main screen has no further fallback.
 */
#include "Vell/Foundation/ScreenGeometry.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Geometry/RectOperations.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/UIElement.h"
#include "Vell/Foundation/DisplayCache.h"

#include <algorithm>

namespace vell::ScreenGeometry {

namespace {

using lorvick::AXError;
using lorvick::Attribute;
using lorvick::UIElement;

// The menu bar under the display's top-left corner, if the hit test finds one.
std::optional<UIElement> menuBarAtCorner(const Screen& screen) {
    // The accessibility hit test counts y downwards from the top of the primary display, as the
    // window server's bounds do; screen.frame is in AppKit's space, where y grows upwards, and
    // would not fit.
    const Point corner = PlatformBinding::platform().windowServer().displayBounds(displayID(screen)).origin;
    try {
        const auto hit = UIElement::systemWideElement().elementAtPosition(static_cast<float>(corner.x),
                                                                          static_cast<float>(corner.y));
        // Something else may lie at the corner, so an element of another role counts as no menu
        // bar.
        if (hit && hit->role() == lorvick::Role::menuBar) return hit;
    } catch (const AXError&) {
    }
    return std::nullopt;
}

// The frame of one menu, when it is enabled and has one.
std::optional<Rect> enabledFrame(const UIElement& menu) {
    try {
        // A menu whose enabled attribute is missing is left out like a disabled one.
        if (menu.attribute<bool>(Attribute::enabled) != true) return std::nullopt;
        return menu.attribute<Rect>(Attribute::frame);
    } catch (const AXError&) {
        return std::nullopt;
    }
}

// The union of the enabled menus' frames; none when there is no menu bar or no menu with a frame.
std::optional<Rect> menusUnion(const Screen& screen) {
    const auto menuBar = menuBarAtCorner(screen);
    if (!menuBar) return std::nullopt;
    std::vector<UIElement> menus;
    try {
        menus = menuBar->arrayAttribute<UIElement>(Attribute::children).value_or(std::vector<UIElement>{});
    } catch (const AXError&) {
    }
    std::optional<Rect> all;
    for (const UIElement& menu : menus) {
        // The first frame starts the union, since starting from an empty rectangle at zero could
        // stretch it to the origin. Menus at x 10, width 40, and x 50, width 60, give x 10, width
        // 100.
        if (const auto frame = enabledFrame(menu)) all = all ? unionOf(*all, *frame) : *frame;
    }
    return all;
}

bool isUsable(const std::optional<Rect>& frame) { return frame && frame->width() > 0; }

// Only x changes: a frame at x 10, width 300, on a screen starting at x 1440 becomes x 1440, width
// 300.
Rect movedToLeftEdgeOf(const Screen& screen, const Rect& frame) {
    return makeRect(screen.frame.minX(), frame.minY(), frame.width(), frame.height());
}

}  // namespace

// Another screen than the main one uses its own menus' frame moved to its left edge, else the main screen's
// frame moved there.
std::optional<Rect> computeApplicationMenuFrame(const Screen& screen) {
    requireMainActor();
    const auto frame = menusUnion(screen);
    const auto main = PlatformBinding::platform().screens().mainScreen();
    if (!main || displayID(*main) == displayID(screen)) return isUsable(frame) ? frame : std::nullopt;
    if (isUsable(frame)) return movedToLeftEdgeOf(screen, *frame);
    const auto mainFrame = getApplicationMenuFrame(*main);
    if (!mainFrame) return std::nullopt;
    return movedToLeftEdgeOf(screen, *mainFrame);
}

std::optional<Rect> getApplicationMenuFrame(const Screen& screen, bool bypassingCache) {
    // Has to come before the lookup, or a frame of the previously frontmost application could be
    // returned.
    resetMenuFrameCacheIfFrontmostChanged();
    const DisplayID display = displayID(screen);
    DisplayCache& cache = DisplayCache::shared();
    if (!bypassingCache) {
        std::lock_guard lock(cache.lock);
        if (const auto found = cache.menuFrames.find(display); found != cache.menuFrames.end()) return found->second;
    }
    // Computed with the lock released, because the computation may come back into this function,
    // which locks the cache again.
    const auto frame = computeApplicationMenuFrame(screen);
    // A missing frame is not stored, so the next call tries again.
    if (bypassingCache || !frame) return frame;
    std::lock_guard lock(cache.lock);
    cache.menuFrames[display] = *frame;
    return frame;
}

void resetMenuFrameCacheIfFrontmostChanged() {
    const auto frontmost = PlatformBinding::platform().workspace().frontmostApplication();
    // Having no frontmost application is a state of its own, so a change to or from it empties the
    // cache too.
    const std::optional<ProcessID> pid = frontmost ? std::optional(frontmost->processIdentifier) : std::nullopt;
    DisplayCache& cache = DisplayCache::shared();
    std::lock_guard lock(cache.lock);
    if (pid == cache.menuFramePID) return;
    cache.menuFrames.clear();
    cache.menuFramePID = pid;
}

}  // namespace vell::ScreenGeometry
