/*
 * Finds the application icon that stands in for an item and remembers it for the process. The
 * item's namespace decides first: the listed system namespaces lead to the single Control Center
 * slot, and other items go through their source PID to a cache keyed by process. The two stores
 * differ in how they treat a miss: the Control Center slot tries again, while the process cache
 * keeps the empty result until pruning or removeIcon() drops it.
 */
#include "Vell/Items/MenuBarItemIconFallback.h"

#include "Platform/Workspace/Workspace.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

namespace vell {

namespace {

constexpr std::string_view kControlCenterBundleIdentifier = "com.apple.controlcenter";
constexpr std::array<std::string_view, 3> kControlCenterIconNamespaces = {
    "com.apple.controlcenter", "com.apple.systemuiserver", "com.apple.TextInputMenuAgent"};

// A running application's icon is its bundle's.
ImageRef iconOf(Workspace& workspace, const std::optional<RunningApplication>& application) {
    // An application without a bundle path has no bundle to take an icon from, so it counts as a
    // miss.
    if (!application || !application->bundlePath) return nullptr;
    return workspace.icon(*application->bundlePath);
}

bool getsControlCenterIcon(const MenuBarItemTag& tag) {
    const std::string* name = tag.namespace_.stringValue();
    // A namespace that holds no string yields a null pointer here and never matches.
    return name && std::ranges::find(kControlCenterIconNamespaces, *name) != kControlCenterIconNamespaces.end();
}

}  // namespace

std::unordered_map<ProcessID, ImageRef>& MenuBarItemIconFallback::iconCache() {
    static std::unordered_map<ProcessID, ImageRef> icons;
    return icons;
}

ImageRef& MenuBarItemIconFallback::storedControlCenterIcon() {
    static ImageRef icon;
    return icon;
}

ImageRef MenuBarItemIconFallback::fallbackIcon(Workspace& workspace, const MenuBarItem& item) {
    if (getsControlCenterIcon(item.tag)) return controlCenterIcon(workspace);
    if (!item.sourcePID) return nullptr;
    return icon(workspace, *item.sourcePID);
}

ImageRef MenuBarItemIconFallback::controlCenterIcon(Workspace& workspace) {
    ImageRef& stored = storedControlCenterIcon();
    if (stored) return stored;
    const std::vector<RunningApplication> running = workspace.runningApplications();
    // The identifier is wrapped in an optional to match the field's type; an application without
    // one compares unequal.
    const auto controlCenter = std::ranges::find(running, std::optional(std::string(kControlCenterBundleIdentifier)),
                                                 &RunningApplication::bundleIdentifier);
    // `stored` is a reference to the static slot, so this assignment fills the cache. A null
    // result leaves the slot empty and the next call searches again.
    stored = iconOf(workspace, controlCenter == running.end() ? std::nullopt : std::optional(*controlCenter));
    return stored;
}

ImageRef MenuBarItemIconFallback::icon(Workspace& workspace, ProcessID pid) {
    auto& icons = iconCache();
    if (const auto known = icons.find(pid); known != icons.end()) return known->second;
    ImageRef found = iconOf(workspace, workspace.runningApplication(pid));
    // A null icon is stored too, which spares repeated lookups for a process that has none.
    icons.emplace(pid, found);
    return found;
}

void MenuBarItemIconFallback::pruneToRunningApplications(Workspace& workspace) {
    std::unordered_set<ProcessID> running;
    for (const RunningApplication& application : workspace.runningApplications()) {
        running.insert(application.processIdentifier);
    }
    // The system reuses process identifiers, so an entry left behind by an ended process could
    // give its icon to a later one.
    std::erase_if(iconCache(), [&](const auto& entry) { return !running.contains(entry.first); });
}

void MenuBarItemIconFallback::removeIcon(ProcessID pid) { iconCache().erase(pid); }

}  // namespace vell
