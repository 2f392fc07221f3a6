/*
 * Decides whether a menu-bar item's menu is open in two stages. A probe on the worker pool turns
 * the on-screen window list into candidates by matching window owners against the processes behind
 * the items, and asks the item service only when that finds nothing. Evaluation then judges the
 * candidates by size, age and pointer position. The probe works on a copy of the items and shares
 * none of the check's members; the cached answer, the probe handle and the first-seen times belong
 * to the member functions.
 */
#include "Vell/ItemManager/MenuOpenCheck.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Events/Cursor.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/BoolDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/PellisConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_set>

#include <unistd.h>

namespace vell {

namespace {

// An answer stays good this long (inclusive).
constexpr Duration kCachedResultLifetime = std::chrono::milliseconds(250);
// A menu counts as open this long after it first showed (exclusive).
constexpr Duration kRecentMenuAge = std::chrono::seconds(30);

// Built on first use, and C++ initialises it once even if threads arrive together; the probe logs
// from the worker pool.
const DiagLog& probeLog() {
    static const DiagLog log("MenuBarItemManager");
    return log;
}

// A rectangle as AppKit writes one: {{x, y}, {width, height}}.
std::string rectText(const Rect& rect) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "{{%g, %g}, {%g, %g}}", rect.minX(), rect.minY(), rect.width(), rect.height());
    return buffer;
}

// False for a process the workspace does not return, so callers then treat its window or item like
// any other application's.
bool isControlCenterProcess(Workspace& workspace, ProcessID pid, const std::string& controlCenterBundleID) {
    const auto application = workspace.runningApplication(pid);
    return application && application->bundleIdentifier == controlCenterBundleID;
}

// The application's own menus open at the pop-up menu level; what it shows at the status level, the editors'
// invisible anchor and its panels, is never an item's menu, and would hold every move while it shows.
bool isOwnNonMenuWindow(const WindowInfo& window) {
    if (window.ownerPID != static_cast<ProcessID>(::getpid())) return false;
    const WindowLevel popUpMenu = windowLevelForKey(WindowLevelKey::popUpMenu);
    return window.layer != popUpMenu && window.layer != popUpMenu - 1;
}

// Untitled windows at a menu level that Control Center does not own.
std::vector<WindowInfo> menuLevelWindows(const MenuBarItemReader& reader, const std::string& controlCenterBundleID) {
    const Bridging& bridging = reader.bridging();
    std::vector<WindowInfo> candidates;
    for (WindowInfo& window : WindowInfo::createWindows(bridging, bridging.cgsGetOnScreenWindowList())) {
        if (!window.isMenuBarLevel() || !window.title.value_or("").empty() || isOwnNonMenuWindow(window)) continue;
        if (isControlCenterProcess(reader.workspace(), window.ownerPID, controlCenterBundleID)) {
            probeLog().debug("Skipping Control Center window: PID " + std::to_string(window.ownerPID) +
                             ", title: " + window.title.value_or("nil"));
            continue;
        }
        candidates.push_back(std::move(window));
    }
    return candidates;
}

// The processes whose menus may be open: each item's source process, else its owner unless that is Control Center.
std::unordered_set<ProcessID> candidateProcesses(Workspace& workspace, const std::vector<MenuBarItem>& items,
                                                 const std::string& controlCenterBundleID) {
    std::unordered_set<ProcessID> processes;
    for (const MenuBarItem& item : items) {
        // A known source wins even where Control Center owns the window, which is how the process
        // behind a hosted item gets in. The set folds several items of one process together.
        if (item.sourcePID) {
            processes.insert(*item.sourcePID);
        } else if (!isControlCenterProcess(workspace, item.ownerPID, controlCenterBundleID)) {
            processes.insert(item.ownerPID);
        }
    }
    return processes;
}

// The items Control Center shows for others whose source process is not known yet.
std::vector<WindowID> unresolvedHostedItemWindows(Workspace& workspace, const std::vector<MenuBarItem>& items,
                                                  const std::string& controlCenterBundleID) {
    std::vector<WindowID> windows;
    for (const MenuBarItem& item : items) {
        // Such an item adds no process in candidateProcesses, so it is listed here for the service
        // to resolve. Control items are left out.
        if (!item.sourcePID && !item.tag.isControlItem() &&
            isControlCenterProcess(workspace, item.ownerPID, controlCenterBundleID))
            windows.push_back(item.windowID);
    }
    return windows;
}

// Keeps the windows whose owner is in the set, in their given order. `path` only labels the log
// lines, so both passes of the probe run the same filter.
std::vector<MenuWindowCandidate> openMenuCandidates(const std::vector<WindowInfo>& windows,
                                                    const std::unordered_set<ProcessID>& processes,
                                                    const std::string& path) {
    std::vector<MenuWindowCandidate> candidates;
    for (const WindowInfo& window : windows) {
        if (!processes.contains(window.ownerPID)) continue;
        const std::string owner = window.ownerName ? "Optional(\"" + *window.ownerName + "\")" : "nil";
        probeLog().debug("Found open menu window on " + path + ": PID " + std::to_string(window.ownerPID) +
                         ", owner: " + owner + ", title: " + window.title.value_or("nil") +
                         ", isMenuRelated: " + boolDescription(window.isMenuBarLevel()) + ", bounds: " + rectText(window.bounds));
        candidates.push_back({window.windowID, window.bounds});
    }
    return candidates;
}

// A window covering half a display or more is an overlay, not a menu.
bool isLargeWindow(const Rect& bounds, const std::vector<Rect>& displays) {
    if (bounds.isEmpty()) return false;
    // The window's whole area is compared with each display it touches, not the overlap alone. On
    // a 1440 by 900 display the limit is 648000: a 1440 by 450 window reaches it and is large, a
    // 300 by 600 menu at 180000 is not.
    return std::any_of(displays.begin(), displays.end(), [&](const Rect& display) {
        return !display.isEmpty() && display.intersects(bounds) &&
               bounds.width() * bounds.height() >= 0.5 * display.width() * display.height();
    });
}

std::string windowList(std::vector<WindowID> windows) {
    std::sort(windows.begin(), windows.end());
    std::string list = "[";
    for (std::size_t index = 0; index < windows.size(); ++index) {
        if (index > 0) list += ", ";
        list += std::to_string(windows[index]);
    }
    return list + "]";
}

// The source processes the reader's item service names for the windows, in one request.
Task<std::set<ProcessID>> resolveMenuWindowSourcePIDs(MenuBarItemReader& reader, std::vector<WindowInfo> windows) {
    // The probe calls this from a worker, so it goes to the main thread before it touches the item
    // service.
    co_await hopTo(RunLoop::main());
    const auto answers = co_await reader.itemService().sourcePIDs(std::move(windows));
    std::set<ProcessID> resolved;
    for (const auto& answer : answers) {
        if (answer) resolved.insert(*answer);
    }
    co_return resolved;
}

// Touches nothing of the check; reads through `reader`.
Task<std::vector<MenuWindowCandidate>> probeMenuWindowCandidates(MenuBarItemReader& reader,
                                                                 std::string controlCenterBundleID,
                                                                 std::vector<MenuBarItem> items) {
    const auto windows = menuLevelWindows(reader, controlCenterBundleID);
    if (windows.empty()) {
        probeLog().debug("Menu open check: no candidate menu windows on screen");
        co_return std::vector<MenuWindowCandidate>{};
    }
    auto processes = candidateProcesses(reader.workspace(), items, controlCenterBundleID);
    probeLog().debug("Checking for open menus - fast path with " + std::to_string(items.size()) +
                     " cached menu bar items, " + std::to_string(processes.size()) + " candidate PIDs, " +
                     std::to_string(windows.size()) + " candidate menu windows");
    if (auto found = openMenuCandidates(windows, processes, "fast path"); !found.empty()) {
        probeLog().debug("Menu open check: " + std::to_string(found.size()) + " candidate windows (fast path)");
        co_return found;
    }
    const auto unresolved =
        WindowInfo::createWindows(reader.bridging(),
                                  unresolvedHostedItemWindows(reader.workspace(), items, controlCenterBundleID));
    if (unresolved.empty()) {
        probeLog().debug("Menu open check: no candidate windows (fast path)");
        co_return std::vector<MenuWindowCandidate>{};
    }
    probeLog().debug("Menu open check: precise fallback resolving " + std::to_string(unresolved.size()) +
                     " unresolved window source PIDs");
    const auto resolved = co_await resolveMenuWindowSourcePIDs(reader, unresolved);
    // The fast path matched none of these windows, so whatever the second pass finds comes from
    // the newly resolved processes.
    processes.insert(resolved.begin(), resolved.end());
    auto found = openMenuCandidates(windows, processes, "precise fallback");
    probeLog().debug("Menu open check: " + std::to_string(found.size()) + " candidate windows (precise fallback with " +
                     std::to_string(resolved.size()) + " resolved PIDs)");
    co_return found;
}

}  // namespace

MenuOpenCheck::MenuOpenCheck(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      itemCache_(dependencies.itemCache),
      log_(std::move(dependencies.log)) {}

Subscription MenuOpenCheck::observeProbeStart(std::function<void()> observer) const {
    requireMainActor();
    return probeStarts_.publisher().sink([observer = std::move(observer)](std::monostate) { observer(); });
}

Task<bool> MenuOpenCheck::isAnyItemMenuOpen() {
    requireMainActor();
    if (cachedAt_ && cachedResult_ && ContinuousClock::now() - *cachedAt_ <= kCachedResultLifetime) {
        log_.debug("Menu open check: using cached result " + boolDescription(*cachedResult_));
        co_return *cachedResult_;
    }
    // A joiner shares only the candidates. It judges them itself with the pointer as it is by
    // then, and leaves writing the cache to the caller that started the probe.
    if (probe_) {
        log_.debug("Menu open check: joining in-flight probe");
        const auto candidates = co_await probe_.value();
        co_return evaluateMenuWindowCandidates(candidates);
    }
    std::vector<MenuBarItem> onScreen;
    for (const MenuBarItem& item : itemCache_.get().managedItems()) {
        if (item.isOnScreen) onScreen.push_back(item);
    }
    const std::string controlCenter = MenuBarItemTag::Namespace::controlCenter().description();
    // Set before observers are told, so a call made from an observer joins this probe instead of
    // starting a second one. The items and the name go in by value, since the coroutine keeps them
    // while it runs on the pool; the reader is a reference and must outlive it.
    probe_ = startTask(WorkerPool::shared(), probeMenuWindowCandidates(reader_, controlCenter, std::move(onScreen)),
                       TaskPriority::utility);
    probeStarts_.send({});
    const auto candidates = co_await probe_.value();
    // The members below belong to the main thread, so the hop has to come before they are written.
    co_await hopTo(RunLoop::main());
    // An empty handle lets the next call past the cache start a new probe; left set, it would send
    // later calls to this finished result.
    probe_ = TaskHandle<std::vector<MenuWindowCandidate>>();
    const bool isOpen = evaluateMenuWindowCandidates(candidates);
    cachedResult_ = isOpen;
    cachedAt_ = ContinuousClock::now();
    co_return isOpen;
}

// Updates the first-seen times as well as answering, and runs once for each caller that shares a
// probe. A repeat finds the times already stored, so it does not make a window look newer.
bool MenuOpenCheck::evaluateMenuWindowCandidates(const std::vector<MenuWindowCandidate>& candidates) {
    const Point pointer = platform_.cursor().location();
    const ContinuousInstant now = ContinuousClock::now();
    const auto displays = LayoutSolver::displayBoundsOfAllScreens(platform_);
    const auto& previous = menuWindowFirstSeen_;
    // At the first evaluation a window may have been up for any time, so it is dated 30 s back: an
    // age of 30 s is not under the limit, and only the pointer can make it count. Later newcomers
    // are dated now and pass the age test at once.
    const ContinuousInstant baseline = hasSeededMenuWindowProbe_ ? now : now - kRecentMenuAge;
    std::map<WindowID, ContinuousInstant> firstSeen;
    std::vector<WindowID> ignored;
    bool isOpen = false;
    for (const MenuWindowCandidate& candidate : candidates) {
        const auto known = previous.find(candidate.windowID);
        const ContinuousInstant seen = known == previous.end() ? baseline : known->second;
        firstSeen[candidate.windowID] = seen;
        // A window first seen at 100 s passes on age until just before 130 s, then only while the
        // pointer is over it. Size overrides both: a large window does not count even under the
        // pointer.
        const bool counts = !isLargeWindow(candidate.bounds, displays) &&
                            (now - seen < kRecentMenuAge || candidate.bounds.contains(pointer));
        if (counts) {
            isOpen = true;
        } else {
            ignored.push_back(candidate.windowID);
        }
    }
    // Replaces the old map, so windows absent from this round are forgotten and one that comes
    // back starts a new 30 s. `previous` refers to this member, so read it only before this line.
    menuWindowFirstSeen_ = std::move(firstSeen);
    // Set even when there were no candidates, so the next window to appear is dated as new.
    hasSeededMenuWindowProbe_ = true;
    if (!ignored.empty()) {
        log_.debug("Menu open check: ignoring " + std::to_string(ignored.size()) + " persistent candidate window(s) " +
                   windowList(ignored));
    }
    log_.debug("Menu open check result: " + boolDescription(isOpen));
    return isOpen;
}

}  // namespace vell
