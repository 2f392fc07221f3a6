/*
 * Runs an enumeration pass from window list to finished items. getMenuBarItems() reads the window
 * records on the main run loop and then takes one of two paths: the resolved one, which waits for
 * the item service, or the experimental one, which asks nothing. Windows, facts and service
 * entries are parallel lists paired by position, so none may be reordered or filtered between the
 * steps. On both paths sources come before namespace UUIDs, and instance indices are assigned
 * last, just before the items are built.
 */
#include "Vell/Items/MenuBarItemReader.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItemLog.h"
#include "Vell/Items/PellisConnection.h"
#include "Vell/Items/SourcePIDPropagation.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace vell {

namespace {

// How many items without a source process the pass names in its summary.
constexpr std::size_t kNamedInSummary = 3;

// Only the on-screen and active-Space filters are the caller's to choose; the list is always of items.
MenuBarWindowListOption itemWindowListOption(MenuBarWindowListOption requested) {
    // Masking drops every other flag the caller passed, and itemsOnly is then added whether or not
    // it was requested.
    const auto chosen = requested & (MenuBarWindowListOption::onScreen | MenuBarWindowListOption::activeSpace);
    return chosen | MenuBarWindowListOption::itemsOnly;
}

// Both edges count as inside. On a display from y 0 to 1080, a window at y 0 with height 24 has
// its centre at 12 and passes; the horizontal position plays no part.
bool verticalCentreWithin(const Rect& bounds, const Rect& display) {
    const double centre = bounds.origin.y + bounds.size.height / 2;
    return centre >= display.minY() && centre <= display.maxY();
}

std::unordered_map<WindowID, WindowInfo> windowTable(std::span<const WindowInfo> windows) {
    std::unordered_map<WindowID, WindowInfo> table;
    for (const auto& window : windows) table.emplace(window.windowID, window);  // the first record wins
    return table;
}

// One entry per window: the item service's answer for the windows at `positions`, absent for the others and for
// all of them when the answer cannot be paired with the windows sent.
Task<std::vector<std::optional<ProcessID>>> askItemService(Pellis::Connection& itemService,
                                                            std::span<const WindowInfo> windows,
                                                            std::span<const std::size_t> positions) {
    // Sized for all windows, not just those asked about, so that the result can be indexed like
    // the window list. Each early return hands back entries that are all absent.
    std::vector<std::optional<ProcessID>> entries(windows.size());
    if (positions.empty()) co_return entries;
    std::vector<WindowInfo> request;
    request.reserve(positions.size());
    for (const auto position : positions) request.push_back(windows[position]);
    auto asking = itemService.sourcePIDs(std::move(request));
    auto answer = co_await std::move(asking);
    // Taken before the answer is moved from, because the error message below needs the original
    // size.
    const std::size_t answered = answer.size();
    const auto paired = Pellis::entriesForWindows(std::move(answer), positions.size());
    // An answer that cannot be paired is dropped whole: using part of it could give a window the
    // process of another.
    if (!paired) {
        menuBarItemLog().error(fmt::format(
            "getMenuBarItems: sourcePIDs returned {} entries for {} windows; treating all as unresolved", answered,
            positions.size()));
        co_return entries;
    }
    // Spreads the compact answer back over the full list. With positions 0, 2 and 3, the answer at
    // j = 1 goes to entry 2, and entry 1 stays absent.
    for (std::size_t j = 0; j < positions.size(); ++j) entries[positions[j]] = (*paired)[j];
    co_return entries;
}

// Fills `entries` in place from the stored seeds and returns the seeds it applied, which the
// caller needs again for propagation and for the snapshot.
SourcePIDSeedsByWindow restoreSeeds(std::vector<std::optional<ProcessID>>& entries, std::span<const WindowInfo> windows,
                                    const ProcessGeneration& controlCenter, MenuBarItemResolution& resolution,
                                    const UserDefaults& defaults) {
    const auto seeds = SourcePIDSeed::loadPersistedSeeds(defaults);
    // Process identities come through the pass's own resolution object, captured by reference, so
    // the lambda must not outlive this call.
    const auto identity = [&resolution](ProcessID pid) { return resolution.identity(pid); };
    auto applied = SourcePIDSeed::restoreSourcePIDs(seeds, entries, windows, controlCenter, WallClock::now(),
                                                    identity, SourcePIDSeed::kMaximumAge);
    if (!applied.empty()) {
        std::vector<WindowID> restored;
        for (const auto& [windowID, seed] : applied) restored.push_back(windowID);
        // Puts the window IDs in ascending order for the log, whatever order the seeds are
        // iterated in.
        std::sort(restored.begin(), restored.end());
        menuBarItemLog().info(
            fmt::format("getMenuBarItems: restored source PIDs for {} surviving window(s): [{}]", restored.size(),
                        fmt::join(restored, ", ")));
    }
    return applied;
}

// The last steps of every pass: the instance indices, then each item built once.
std::vector<MenuBarItem> buildItems(std::span<MenuBarItemFacts> facts) {
    // The index has to be in the facts before the items are built, since tag() copies it into the
    // item's tag.
    MenuBarItemResolution::assignInstanceIndices(facts);
    return MenuBarItemResolution::items(facts);
}

void logUnresolvedSummary(std::span<const MenuBarItem> items) {
    const auto isUnresolved = [](const MenuBarItem& item) { return !item.sourcePID; };
    const auto unresolved = static_cast<std::size_t>(std::count_if(items.begin(), items.end(), isUnresolved));
    if (unresolved == 0) {
        menuBarItemLog().debug(
            fmt::format("getMenuBarItems: created {} items, all with resolved sourcePID", items.size()));
        return;
    }
    std::vector<std::string> named;
    for (const auto& item : items) {
        // Checked before adding, so the loop stops as soon as three names are collected.
        if (named.size() == kNamedInSummary) break;
        if (isUnresolved(item)) named.push_back(item.logDescription());
    }
    std::string summary = fmt::format("getMenuBarItems: created {} items, {} with nil sourcePID: {}", items.size(),
                                      unresolved, fmt::join(named, ", "));
    // With 5 unresolved items the line names three and ends in "and 2 more"; with exactly 3
    // nothing is added.
    if (unresolved > kNamedInSummary) summary += fmt::format(" and {} more", unresolved - kNamedInSummary);
    menuBarItemLog().debug(std::move(summary));
}

}  // namespace

// Takes the records by value: the coroutine then owns them, and the spans it hands out stay valid
// while it is suspended.
Task<MenuBarItem::EnumerationSnapshot> MenuBarItemReader::getMenuBarItemsResolved(std::vector<WindowInfo> windows) {
    auto resolution = this->resolution();
    auto facts = resolution.factsOf(windows);
    std::vector<std::size_t> askedPositions;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        // The application's own dividers are left out of the request, so their entries stay
        // absent.
        if (!facts[i].isOwnControlItem) askedPositions.push_back(i);
    }

    auto asking = askItemService(itemService_, windows, askedPositions);
    auto entries = co_await std::move(asking);

    MenuBarItem::EnumerationSnapshot snapshot;
    // Read after the wait, so the seeds are checked against the Control Center running now rather
    // than the one from before the request. Without one, no seed is restored.
    snapshot.controlCenterGeneration = currentControlCenter();
    if (snapshot.controlCenterGeneration) {
        snapshot.appliedSourcePIDSeeds =
            restoreSeeds(entries, windows, *snapshot.controlCenterGeneration, resolution, defaults_);
    }
    for (std::size_t i = 0; i < facts.size(); ++i) {
        // A divider's entry is absent here, and applying it would replace what the facts already
        // hold for its source.
        if (!facts[i].isOwnControlItem) resolution.setSource(facts[i], entries[i]);
    }
    // Must follow the loop above, because needsNamespaceUUID() depends on the sources. Skipping it
    // would make itemNamespace() abort for a window that nothing else can name.
    resolution.settleNamespaceUUIDs(facts);
    // A window whose source application is found only here is named by it even if it was given a
    // UUID, because itemNamespace() tests the source first.
    propagateSourcePIDs(facts, snapshot.appliedSourcePIDSeeds, resolution);

    snapshot.items = buildItems(facts);
    snapshot.windowsByID = windowTable(windows);
    logUnresolvedSummary(snapshot.items);
    co_return snapshot;
}

MenuBarItem::EnumerationSnapshot MenuBarItemReader::getMenuBarItemsExperimental(std::span<const WindowInfo> windows) {
    auto resolution = this->resolution();
    auto facts = resolution.factsOf(windows);
    // No sources are added on this path, so the UUIDs can be settled directly after the facts are
    // gathered.
    resolution.settleNamespaceUUIDs(facts);

    MenuBarItem::EnumerationSnapshot snapshot;
    snapshot.items = buildItems(facts);
    snapshot.windowsByID = windowTable(windows);
    const auto unresolved = std::count_if(snapshot.items.begin(), snapshot.items.end(),
                                          [](const MenuBarItem& item) { return !item.sourcePID; });
    menuBarItemLog().debug(fmt::format(
        "getMenuBarItemsExperimental: created {} items without sourcePID resolution, {} unresolved",
        snapshot.items.size(), unresolved));
    return snapshot;
}

std::vector<WindowInfo> MenuBarItemReader::getMenuBarItemWindows(std::optional<DisplayID> display,
                                                                 MenuBarWindowListOption option) const {
    auto windowIDs = bridging_.getMenuBarWindowList(itemWindowListOption(option));
    menuBarItemLog().debug(fmt::format("getMenuBarItemWindows: Bridging returned {} window IDs (display={})",
                                       windowIDs.size(), display ? std::to_string(*display) : "nil"));
    // Reversed before the records are made, so they are requested in the opposite of the order
    // Bridging returned.
    std::reverse(windowIDs.begin(), windowIDs.end());
    auto windows = WindowInfo::createWindows(bridging_, windowIDs);
    if (display) {
        const Rect displayBounds = bridging_.windowServer().displayBounds(*display);
        // Filtering happens here, before any facts exist, so the later pairing by position is not
        // disturbed.
        std::erase_if(windows, [&](const WindowInfo& window) { return !verticalCentreWithin(window.bounds, displayBounds); });
    }
    menuBarItemLog().debug(fmt::format("getMenuBarItemWindows: returning {} windows from {} raw IDs", windows.size(),
                                       windowIDs.size()));
    return windows;
}

Task<MenuBarItem::EnumerationSnapshot> MenuBarItemReader::getMenuBarItems(std::optional<DisplayID> display,
                                                                          MenuBarWindowListOption option,
                                                                          bool resolveSourcePID) {
    // Moves to the main run loop before the reader's state and the workspace are touched, whatever
    // thread the caller started on.
    co_await hopTo(RunLoop::main());
    menuBarItemLog().debug(fmt::format("getMenuBarItems: starting (resolveSourcePID={})", resolveSourcePID));
    const auto windows = getMenuBarItemWindows(display, option);
    menuBarItemLog().debug(
        fmt::format("getMenuBarItems: processing {} windows for source PID resolution", windows.size()));

    MenuBarItem::EnumerationSnapshot snapshot;
    if (resolveSourcePID) {
        // `windows` is const, so the pass receives its own copy of the records.
        auto resolving = getMenuBarItemsResolved(windows);
        snapshot = co_await std::move(resolving);
    } else {
        snapshot = getMenuBarItemsExperimental(windows);
    }
    menuBarItemLog().debug(fmt::format("getMenuBarItems: returned {} items", snapshot.items.size()));
    co_return snapshot;
}

// Runs the same full pass as getMenuBarItems(), logging included, and discards the window table
// and the seeds.
Task<std::vector<MenuBarItem>> MenuBarItemReader::currentItems(std::optional<DisplayID> display,
                                                               MenuBarWindowListOption option, bool resolveSourcePID) {
    auto reading = getMenuBarItems(display, option, resolveSourcePID);
    auto snapshot = co_await std::move(reading);
    co_return std::move(snapshot.items);
}

}  // namespace vell
