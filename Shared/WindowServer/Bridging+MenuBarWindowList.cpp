/*
 * Lists the menu-bar windows and narrows them by the caller's options. getMenuBarWindowList turns
 * the options into predicates first, then fetches the raw list and keeps the windows that pass
 * them all. The on-screen set and the active space are read once, while the predicates are built,
 * whereas a window's spaces and level are queried during filtering. If the windows cannot be
 * counted or listed, the result is empty.
 */
#include "Shared/WindowServer/Bridging.h"

#include "Shared/WindowServer/WindowListBuffer.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace vell {

namespace {

std::string flagText(MenuBarWindowListOption options, MenuBarWindowListOption option) {
    return hasAll(options, option) ? "true" : "false";
}

// "onScreen=true, activeSpace=false, itemsOnly=true"
std::string describe(MenuBarWindowListOption options) {
    return "onScreen=" + flagText(options, MenuBarWindowListOption::onScreen) +
           ", activeSpace=" + flagText(options, MenuBarWindowListOption::activeSpace) +
           ", itemsOnly=" + flagText(options, MenuBarWindowListOption::itemsOnly);
}

}  // namespace

std::vector<WindowID> Bridging::getProcessMenuBarWindowList() const {
    const auto count = cgsGetWindowCount();
    if (!count) {
        log_.warning("getProcessMenuBarWindowList: getWindowCount() returned nil, cannot enumerate windows");
        return {};
    }
    log_.debug("getProcessMenuBarWindowList: total window count = " + std::to_string(*count));
    // Sized by every window there is, so the menu-bar windows always fit.
    std::vector<WindowID> windows = windowListBuffer(*count);
    std::int32_t listed = 0;
    const CGError error = windowServer_.getProcessMenuBarWindowList(windows, listed);
    if (!succeeded(error, "cgsGetProcessMenuBarWindowList")) return {};
    keepReportedEntries(windows, listed);
    log_.debug("getProcessMenuBarWindowList: returned " + std::to_string(windows.size()) + " menu bar windows");
    return windows;
}

// The order of the filters saves calls: the on-screen test is a set lookup, while the other two
// query the window server for each window they see, so off-screen windows should be dropped first.
std::vector<Bridging::WindowFilter> Bridging::menuBarWindowFilters(MenuBarWindowListOption options) const {
    std::vector<WindowFilter> filters;
    if (hasAll(options, MenuBarWindowListOption::onScreen)) {
        const auto list = cgsGetOnScreenWindowList();
        // An on-screen list that could not be read arrives empty, and this filter then rejects
        // every window.
        std::unordered_set<WindowID> onScreen(list.begin(), list.end());
        log_.debug("getMenuBarWindowList: onScreen filter active, " + std::to_string(onScreen.size()) +
                   " on-screen windows");
        // The closure takes over the set because it outlives this function; the size is logged
        // above, before the move.
        filters.emplace_back([onScreen = std::move(onScreen)](WindowID window) { return onScreen.contains(window); });
    }
    if (hasAll(options, MenuBarWindowListOption::activeSpace)) {
        const SpaceID activeSpace = windowServer_.getActiveSpace();
        log_.debug("getMenuBarWindowList: activeSpace filter active, spaceID = " + std::to_string(activeSpace));
        // A window on several spaces passes if one of them is active; one whose spaces cannot be
        // read has an empty list and is dropped. The closure holds this, so it must not outlive
        // the Bridging.
        filters.emplace_back([this, activeSpace](WindowID window) {
            const auto spaces = cgsCopySpacesForWindows(window);
            return std::find(spaces.begin(), spaces.end(), activeSpace) != spaces.end();
        });
    }
    if (hasAll(options, MenuBarWindowListOption::itemsOnly)) {
        // A window whose level cannot be read is kept: dropping it could hide a real item.
        filters.emplace_back([this](WindowID window) {
            const auto level = cgsGetWindowLevel(window);
            return !level || *level != windowLevelForKey(WindowLevelKey::mainMenu);
        });
    }
    return filters;
}

std::vector<WindowID> Bridging::getMenuBarWindowList(MenuBarWindowListOption options) const {
    const auto filters = menuBarWindowFilters(options);
    const auto raw = getProcessMenuBarWindowList();
    std::vector<WindowID> kept;
    // Keeps the raw order. Without options there are no filters, all_of is true for an empty
    // range, and the whole raw list is kept.
    std::copy_if(raw.begin(), raw.end(), std::back_inserter(kept), [&](WindowID window) {
        // Each filter runs only on windows that passed the ones before it.
        return std::all_of(filters.begin(), filters.end(), [window](const WindowFilter& passes) { return passes(window); });
    });
    log_.debug("getMenuBarWindowList: " + std::to_string(raw.size()) + " raw -> " + std::to_string(kept.size()) +
               " after filtering (options: " + describe(options) + ")");
    return kept;
}

}  // namespace vell
