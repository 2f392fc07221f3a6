/*
 * Judges whether a person is still using the menu or window of a temporarily shown item. The
 * constructor fixes the processes whose windows may belong to the item and starts the clock of the
 * grace interval. interfaceState first trusts the window recorded after the click, then the grace
 * interval, and last a search of the on-screen windows. Window level, height and the owning
 * application's activity separate a real interface from a plain menu-bar item.
 */
#include "Vell/ItemManager/TemporaryShow/TemporarilyShownItemContext.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"

#include <algorithm>
#include <utility>

namespace vell {

namespace {

// A status-level or main-menu-level window up to this high is a menu-bar item, not a menu.
constexpr double kMenuBarItemHeight = 40;

// The level just below the pop-up level counts too: if the pop-up level were 101, layers 100 and
// 101 would pass and 102 would not.
bool isAtPopUpMenuLevel(std::int64_t layer) {
    const WindowLevel popUpMenu = windowLevelForKey(WindowLevelKey::popUpMenu);
    return layer == popUpMenu || layer == popUpMenu - 1;
}

bool isAtMenuBarLevel(std::int64_t layer) {
    return layer == windowLevelForKey(WindowLevelKey::status) || layer == windowLevelForKey(WindowLevelKey::mainMenu);
}

// When owner and source are the same process, the set simply holds it once.
std::set<ProcessID> interfaceProcessesOf(const MenuBarItem& item) {
    std::set<ProcessID> processes{item.ownerPID};
    if (item.sourcePID) processes.insert(*item.sourcePID);
    return processes;
}

}  // namespace

// Built after the move into the visible section has succeeded, so firstShownDate, and with it the
// grace interval, does not include the time the move took. The parameters share their names with
// members, so a bare name in the body means the parameter, which may already be moved from.
TemporarilyShownItemContext::TemporarilyShownItemContext(const MenuBarItem& item, DisplayID displayID,
                                                         MoveDestination returnDestination,
                                                         std::optional<FallbackNeighbor> fallbackNeighbor,
                                                         std::optional<MenuBarSectionName> originalSection)
    : tag(item.tag),
      sourcePID(item.process()),
      interfacePIDs(interfaceProcessesOf(item)),
      displayID(displayID),
      returnDestination(std::move(returnDestination)),
      fallbackNeighbor(std::move(fallbackNeighbor)),
      originalSection(originalSection.value_or(MenuBarSectionName::hidden)),
      firstShownDate(WallClock::now()) {
    requireMainActor();
}

bool TemporarilyShownItemContext::isTallerThanMenuBarItem(const WindowInfo& window) {
    return window.bounds.height() > kMenuBarItemHeight;
}

// Menu-bar items live at the status and main-menu levels themselves, so there height must decide:
// a 24-point window is taken for an item, a 300-point one for its menu. At the pop-up level any
// height will do.
bool TemporarilyShownItemContext::isMenuLevelWindow(const WindowInfo& window) {
    return isAtPopUpMenuLevel(window.layer) || (isAtMenuBarLevel(window.layer) && isTallerThanMenuBarItem(window));
}

bool TemporarilyShownItemContext::isAnyInterfaceWindowVisible(const Bridging& bridging) const {
    requireMainActor();
    const auto onScreen = bridging.cgsGetOnScreenWindowList();
    const auto windows = WindowInfo::createWindows(bridging, onScreen);
    return std::ranges::any_of(windows, [&](const WindowInfo& window) {
        return interfacePIDs.contains(window.ownerPID) && isMenuLevelWindow(window);
    });
}

// A recorded window decides alone as long as it can still be read. If it has gone 0.5 seconds
// after the show, the answer is showing; at 3 seconds the on-screen search chooses between showing
// and unknown.
TemporarilyShownItemContext::InterfaceState TemporarilyShownItemContext::interfaceState(const Bridging& bridging,
                                                                                       Workspace& workspace) const {
    requireMainActor();
    if (shownInterfaceWindow) {
        // The recorded WindowInfo is a snapshot from the time of the click, so the window is read
        // again by its ID for its present level, size and visibility.
        if (const auto window = WindowInfo::fromWindowID(bridging, shownInterfaceWindow->windowID)) {
            return recordedWindowState(*window, workspace);
        }
    }
    if (WallClock::now() - firstShownDate < seconds(graceInterval)) return InterfaceState::showing;
    return isAnyInterfaceWindowVisible(bridging) ? InterfaceState::showing : InterfaceState::unknown;
}

// Takes the window's visibility at its word unless it is a small window, at an ordinary level, of
// an application that is running and not an accessory. Such a 30-point window counts as absent
// while its application is inactive, though a 400-point one would still be showing.
TemporarilyShownItemContext::InterfaceState TemporarilyShownItemContext::recordedWindowState(const WindowInfo& window,
                                                                                           Workspace& workspace) {
    const InterfaceState byScreen = window.isOnScreen ? InterfaceState::showing : InterfaceState::absent;
    if (isAtPopUpMenuLevel(window.layer) || isAtMenuBarLevel(window.layer)) return byScreen;
    const auto application = workspace.runningApplication(window.ownerPID);
    if (!application || application->activationPolicy == ActivationPolicy::accessory ||
        isTallerThanMenuBarItem(window)) {
        return byScreen;
    }
    // A small window of a regular application counts only while that application is active.
    return application->isActive ? byScreen : InterfaceState::absent;
}

}  // namespace vell
