/*
 * Activates a menu-bar item by the first route that fits. An item whose window is on no display is
 * temporarily shown instead of clicked where it is; an Electron application's item is pressed
 * through the accessibility interface; any other item, or one whose press did not succeed, gets an
 * ordinary click. The press picks the child of the application's status-item bar that lies nearest
 * the item, and gives up when even that one is too far away.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Clicks/ItemAccessibility.h"
#include "Vell/ItemManager/EventError.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <vector>

namespace vell {

namespace {

using lorvick::UIElement;
using ItemAccessibility::centreOf;

constexpr std::string_view kElectronFrameworkPath = "Contents/Frameworks/Electron Framework.framework";
// How far the pressed element's centre may lie from the item's.
constexpr double kGreatestCentreDistance = 10.0;

double distanceBetween(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// How far the element's frame centre lies from `target`; the largest distance when it has no frame.
double distanceOf(const UIElement& element, Point target) {
    const auto frame = ItemAccessibility::frame(element);
    // The largest distance ranks a child without a frame behind every measured one, while keeping
    // the distances in step with the children's indices.
    return frame ? distanceBetween(centreOf(*frame), target) : std::numeric_limits<double>::max();
}

}  // namespace

Task<void> MenuBarItemManager::activateItem(MenuBarItem item, std::optional<DisplayID> displayID) {
    if (!reader_.bridging().isWindowOnAnyDisplay(item.windowID)) {
        co_await temporarilyShow(item, 0, displayID, false);
        co_return;
    }
    // The press is tried only once the Electron test has passed, and a false from it falls through
    // to the click below.
    if (isElectronAppItem(platform_.workspace(), item) && pressItemViaAccessibility(item, reader_.bridging())) {
        log_.info("Activated " + item.logDescription() + " via AX press");
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await click(item, 0, false, 3);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed click ends here in the log and does not reach the caller; an error thrown by
    // temporarilyShow above is not caught and does.
    if (failure) log_.error("Failed to activate " + item.logDescription() + ": " + errorDescription(failure));
}

bool MenuBarItemManager::isElectronAppItem(Workspace& workspace, const MenuBarItem& item) {
    const auto application = workspace.runningApplication(item.process());
    // An application that is not running or has no bundle path counts as not Electron, which sends
    // the item to the ordinary click.
    if (!application || !application->bundlePath) return false;
    return workspace.fileExists((std::filesystem::path(*application->bundlePath) / kElectronFrameworkPath).string());
}

bool MenuBarItemManager::pressItemViaAccessibility(const MenuBarItem& item, const Bridging& bridging) {
    const auto children = ItemAccessibility::extrasMenuBarItems(item.process());
    if (children.empty()) return false;
    // With a single child there is nothing to choose between, so neither its frame nor the item's
    // bounds are read.
    if (children.size() == 1) return ItemAccessibility::press(children.front());
    const Point target = centreOf(item.currentBounds(bridging));
    std::vector<double> distances;
    std::transform(children.begin(), children.end(), std::back_inserter(distances),
                   [&](const UIElement& child) { return distanceOf(child, target); });
    // The first of equally near children wins.
    const auto nearestIndex = std::min_element(distances.begin(), distances.end()) - distances.begin();
    // Distances 42, 3 and 3 give index 1. If no child has a frame, index 0 is chosen, and the
    // check below turns it down unless a frame can be read by then.
    const UIElement& nearest = children[static_cast<std::size_t>(nearestIndex)];
    // Read again: the element may have moved since.
    const auto frame = ItemAccessibility::frame(nearest);
    // Keeps a neighbouring item from being pressed when the right one is not among the children.
    // The limit itself passes: centres 6 apart across and 8 down are exactly 10 apart and still
    // accepted.
    if (!frame || distanceBetween(centreOf(*frame), target) > kGreatestCentreDistance) return false;
    return ItemAccessibility::press(nearest);
}

}  // namespace vell
