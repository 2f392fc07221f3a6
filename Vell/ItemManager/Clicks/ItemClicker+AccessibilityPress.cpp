#include "Vell/ItemManager/Clicks/ItemClicker.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Clicks/ItemAccessibility.h"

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
    return frame ? distanceBetween(centreOf(*frame), target) : std::numeric_limits<double>::max();
}

}  // namespace

bool ItemClicker::isElectronAppItem(Workspace& workspace, const MenuBarItem& item) {
    requireMainActor();
    const auto application = workspace.runningApplication(item.process());
    if (!application || !application->bundlePath) return false;
    return workspace.fileExists((std::filesystem::path(*application->bundlePath) / kElectronFrameworkPath).string());
}

bool ItemClicker::pressItemViaAccessibility(const MenuBarItem& item, const Bridging& bridging) {
    requireMainActor();
    const auto children = ItemAccessibility::extrasMenuBarItems(item.process());
    if (children.empty()) return false;
    if (children.size() == 1) return ItemAccessibility::press(children.front());
    const Point target = centreOf(item.currentBounds(bridging));
    std::vector<double> distances;
    std::transform(children.begin(), children.end(), std::back_inserter(distances),
                   [&](const UIElement& child) { return distanceOf(child, target); });
    // The first of equally near children wins.
    const auto nearestIndex = std::min_element(distances.begin(), distances.end()) - distances.begin();
    const UIElement& nearest = children[static_cast<std::size_t>(nearestIndex)];
    // Read again: the element may have moved since.
    const auto frame = ItemAccessibility::frame(nearest);
    if (!frame || distanceBetween(centreOf(*frame), target) > kGreatestCentreDistance) return false;
    return ItemAccessibility::press(nearest);
}

}  // namespace vell
