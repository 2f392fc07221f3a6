/*
 * Finds where a moved item and its target stand now, judges whether they can be moved, and picks
 * the drop point and the strategy. A reading of the window server becomes a snapshot in which both
 * endpoints must be found again with the same identity. The geometry check then places each
 * endpoint on the display or off screen, using the dividers in the snapshot, and throws for
 * anything else. The two placements feed the choice of strategy. The order of a full snapshot also
 * tells whether the item already stands beside its target.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <unordered_map>

namespace vell {

namespace {

// How far left a notch's edges reach into the path of a move.
constexpr double kNotchMargin = 2;
// The height of the band that counts as the bar when no hidden divider shows where it is.
constexpr double kDefaultBandHeight = 64;

// Missing means that no item is on the wanted window. Recycled means that the window is there, but
// not with exactly one item of the wanted identity.
enum class MoveEndpointResolutionError { missingSource, missingDestination, recycledSource, recycledDestination };

// A recycled source counts as a superseded move, a recycled target as a stale destination. The
// error names the moved item except when the destination is missing, where it names the target.
EventError resolutionFailure(MoveEndpointResolutionError error, const MenuBarItem& item, const MenuBarItem& target) {
    switch (error) {
        case MoveEndpointResolutionError::missingSource: return {EventError::Kind::missingItemBounds, item};
        case MoveEndpointResolutionError::missingDestination: return {EventError::Kind::missingDestinationBounds, target};
        case MoveEndpointResolutionError::recycledSource: return {EventError::Kind::moveSuperseded, item};
        case MoveEndpointResolutionError::recycledDestination: break;
    }
    return {EventError::Kind::staleDestination, item};
}

// The same item on the same window: owner, source process and tag as before; bounds and titles may change.
bool isSameItem(const MenuBarItem& candidate, const MenuBarItem& wanted) {
    return candidate.windowID == wanted.windowID && candidate.ownerPID == wanted.ownerPID &&
           candidate.sourcePID == wanted.sourcePID && candidate.tag == wanted.tag;
}

// The one snapshot item that is still `wanted`; none or several count as recycled.
std::optional<MenuBarItem> resolveMoveEndpoint(const MenuBarItem& wanted, const std::vector<MenuBarItem>& snapshot,
                                               MoveEndpointResolutionError missing,
                                               MoveEndpointResolutionError recycled,
                                               std::optional<MoveEndpointResolutionError>& failure) {
    bool anyOnWindow = false;
    std::vector<const MenuBarItem*> same;
    for (const MenuBarItem& candidate : snapshot) {
        if (candidate.windowID != wanted.windowID) continue;
        anyOnWindow = true;
        if (isSameItem(candidate, wanted)) same.push_back(&candidate);
    }
    if (same.size() == 1) return *same.front();
    // If window 7 is in the snapshot but now belongs to another owner, the result is recycled; if
    // no entry has window 7, it is missing. The failure is set whenever nothing is returned, so
    // callers may dereference it then.
    failure = anyOnWindow ? recycled : missing;
    return std::nullopt;
}

// The enumerated items with each replaced by the fresh copy of its window, when there is one (the first copy of
// a window counts).
std::vector<MenuBarItem> overlayFreshItems(std::vector<MenuBarItem> enumerated, const std::vector<MenuBarItem>& fresh) {
    std::unordered_map<WindowID, const MenuBarItem*> byWindow;
    // The map points into the caller's vector, which stays unchanged while this function runs.
    for (const MenuBarItem& item : fresh) byWindow.try_emplace(item.windowID, &item);
    // Copies replace entries but never add any. A fresh item whose window the enumeration lacks is
    // therefore reported as missing later.
    for (MenuBarItem& item : enumerated) {
        if (const auto found = byWindow.find(item.windowID); found != byWindow.end()) item = *found->second;
    }
    return enumerated;
}

// The item and the destination's item found again in the snapshot (see MoveEngine::currentMoveEndpoints).
CurrentMoveEndpoints resolvedMoveEndpoints(const MenuBarItem& item, const MenuBarItem& target,
                                           std::vector<MenuBarItem> snapshot) {
    std::optional<MoveEndpointResolutionError> failure;
    auto source = resolveMoveEndpoint(item, snapshot, MoveEndpointResolutionError::missingSource,
                                      MoveEndpointResolutionError::recycledSource, failure);
    if (!source) throw resolutionFailure(*failure, item, target);
    auto resolvedTarget = resolveMoveEndpoint(target, snapshot, MoveEndpointResolutionError::missingDestination,
                                              MoveEndpointResolutionError::recycledDestination, failure);
    if (!resolvedTarget) throw resolutionFailure(*failure, item, target);
    // An item cannot be placed beside itself, so a pair that resolves to one window is refused as
    // a stale destination.
    if (source->windowID == resolvedTarget->windowID) {
        throw resolutionFailure(MoveEndpointResolutionError::recycledDestination, item, target);
    }
    return CurrentMoveEndpoints{std::move(*source), std::move(*resolvedTarget), std::move(snapshot)};
}

bool isAnchorTag(const MenuBarItemTag& tag) {
    return tag == MenuBarItemTag::hiddenControlItem() || tag == MenuBarItemTag::alwaysHiddenControlItem();
}

// A hidden or always-hidden divider whose right edge and vertical middle lie on the display (edges included).
bool isAnchorControlItem(const MenuBarItem& item, const Rect& display) {
    // The left edge is not tested, so a divider stretched far past the display's left edge still
    // counts.
    return isAnchorTag(item.tag) && item.bounds.maxX() >= display.minX() && item.bounds.maxX() <= display.maxX() &&
           item.bounds.midY() >= display.minY() && item.bounds.midY() <= display.maxY();
}

// The part of the bar left of the dividers where items wait off-screen.
struct HiddenBand {
    double top;
    double bottom;
    double rightLimit;
    // Whether a divider on the display drew the band.
    bool isFromDividers;
};

HiddenBand hiddenBand(const std::vector<MenuBarItem>& snapshot, const Rect& display) {
    std::vector<const MenuBarItem*> anchors;
    for (const MenuBarItem& item : snapshot) {
        if (isAnchorControlItem(item, display)) anchors.push_back(&item);
    }
    // For a display whose top left corner is at (0, 0) this gives a band from 0 to 64 with its
    // right limit at 0, so only items lying wholly at or beyond the display's left edge can be in
    // it.
    if (anchors.empty()) return {display.minY(), display.minY() + kDefaultBandHeight, display.minX(), false};
    HiddenBand band{anchors.front()->bounds.minY(), anchors.front()->bounds.maxY(), anchors.front()->bounds.maxX(),
                    true};
    // The band becomes the union of the dividers: with right edges at 900 and 700, the limit is
    // 900, and the highest top and the lowest bottom win likewise.
    for (const MenuBarItem* anchor : anchors) {
        band.top = std::min(band.top, anchor->bounds.minY());
        band.bottom = std::max(band.bottom, anchor->bounds.maxY());
        band.rightLimit = std::max(band.rightLimit, anchor->bounds.maxX());
    }
    return band;
}

std::vector<MoveDisplayGeometry> moveDisplays(Platform& platform) {
    WindowServer& windowServer = platform.windowServer();
    std::vector<MoveDisplayGeometry> displays;
    for (const Screen& screen : platform.screens().screens()) {
        // The screen list supplies just the IDs. The bounds come from the window server, as do
        // those the band is compared with in validateMoveGeometry.
        displays.push_back({screen.displayID, windowServer.displayBounds(screen.displayID)});
    }
    return displays;
}

// Tries three cases in order: hidden beside the notch, visible on some display, and waiting in the
// hidden band. An empty result means that the endpoint fits none of them or is visible on a
// display other than the move's, and the caller rejects it.
std::optional<MoveEndpointPlacement> placement(const MenuBarItem& endpoint, DisplayID display,
                                               const std::vector<MoveDisplayGeometry>& screens,
                                               const HiddenBand& band, std::optional<double> notchEnd) {
    const Point centre{endpoint.bounds.midX(), endpoint.bounds.midY()};
    // The system hides an item right of the dividers whose left edge falls left of the notch's right edge: it
    // waits off screen on the move's display, and is moved as a parked one is.
    const auto onDisplay = std::find_if(screens.begin(), screens.end(),
                                        [&](const MoveDisplayGeometry& geometry) { return geometry.id == display; });
    // The band must come from real dividers: without them its right limit is the display's left
    // edge, and nearly any undrawn item left of the notch's end would pass. With a limit of 600
    // and a notch end of 1002, an undrawn item starting at 950 counts as off screen, and one
    // starting at 1010 does not.
    const bool isHiddenBesideNotch = !endpoint.isOnScreen && notchEnd && band.isFromDividers &&
                                     onDisplay != screens.end() && onDisplay->bounds.contains(centre) &&
                                     endpoint.bounds.minX() >= band.rightLimit && endpoint.bounds.minX() < *notchEnd;
    if (isHiddenBesideNotch) return MoveEndpointPlacement::offscreen;
    if (endpoint.isOnScreen) {
        const auto screen = std::find_if(screens.begin(), screens.end(),
                                         [&](const MoveDisplayGeometry& geometry) { return geometry.bounds.contains(centre); });
        if (screen != screens.end()) {
            if (screen->id == display) return MoveEndpointPlacement::onDisplay;
            // Being visible on another display is final, and the band is not tried. An item
            // flagged as on screen whose centre lies on no display does go on to the band test.
            return std::nullopt;
        }
    }
    // The whole item must end at or before the dividers' right edge, while vertically its centre
    // is enough.
    if (band.top <= centre.y && centre.y <= band.bottom && endpoint.bounds.maxX() <= band.rightLimit) {
        return MoveEndpointPlacement::offscreen;
    }
    return std::nullopt;
}

Point dropPoint(const MenuBarItem& target, const Rect& targetBounds, const Rect& display,
                MoveDestination::Side side) {
    const auto& controlTags = MenuBarItemTag::controlItemTags();
    // Beside a control item the point is moved one unit outward. For a target from x = 500 to 530
    // the drop is at 530 or 500; if it is a control item, at 531 or 499.
    const double offset = std::find(controlTags.begin(), controlTags.end(), target.tag) != controlTags.end() ? 1 : 0;
    // A target lying wholly left of the display is aimed at by its vertical middle, any other by
    // its top edge.
    const double y = targetBounds.maxX() <= display.minX() ? targetBounds.midY() : targetBounds.minY();
    const double x = side == MoveDestination::Side::rightOfItem ? targetBounds.maxX() + offset
                                                                : targetBounds.minX() - offset;
    return {x, y};
}

struct NotchZone {
    double start;
    double end;
};

std::optional<NotchZone> notchZone(Screens& screens, DisplayID display) {
    for (const Screen& screen : screens.screens()) {
        if (screen.displayID != display) continue;
        // Both auxiliary areas are needed to tell where the notch lies, so a screen lacking either
        // is treated as having none.
        if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return std::nullopt;
        const double left = screen.auxiliaryTopLeftArea->maxX();
        const double right = screen.auxiliaryTopRightArea->minX();
        // With the left area ending at 800 and the right one starting at 1000, the zone runs from
        // 798 to 1002. Taking the minimum and maximum keeps start at or below end whichever edge
        // is larger.
        return NotchZone{std::min(left, right) - kNotchMargin, std::max(left, right) + kNotchMargin};
    }
    return std::nullopt;
}

bool isFaithfulDragWanted(const UserDefaults& defaults) {
    const auto stored = defaults.value("faithfulDragMoves");
    const bool* wanted = stored ? stored->getIf<bool>() : nullptr;
    // Off unless a boolean true is stored; a missing value or another type counts as off.
    return wanted && *wanted;
}

}  // namespace

std::string_view moveStrategyName(MoveStrategy strategy) {
    switch (strategy) {
        case MoveStrategy::teleport: return "teleport";
        case MoveStrategy::faithfulDrag: return "faithfulDrag";
        case MoveStrategy::parkedTeleport: return "parkedTeleport";
        case MoveStrategy::crossNotchTeleport: return "crossNotchTeleport";
        case MoveStrategy::sourceAnchoredTeleport: return "sourceAnchoredTeleport";
        case MoveStrategy::unsafePath: break;
    }
    return "unsafePath";
}

// Sections without a control item window are skipped, so the result may hold two windows, one or
// none.
std::vector<WindowID> MoveEngine::moveAnchorWindows() const {
    std::vector<WindowID> windows;
    for (const MenuBarSectionName section : {MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        if (const auto window = hooks_.controlItemWindowID(section)) windows.push_back(*window);
    }
    return windows;
}

std::vector<MenuBarItem> MoveEngine::moveAnchorControlItems(const std::vector<WindowID>& windows,
                                                            const WindowRecordLookup& record) const {
    std::vector<MenuBarItem> anchors;
    for (const WindowID window : windows) {
        if (const auto found = record(window)) anchors.push_back(reader_.ownWindow(*found));
    }
    return anchors;
}

// Takes one reading of the given windows and returns a lookup that owns the records. Later lookups
// answer from that reading, so values taken through it belong to the same moment; a window without
// a record gives an empty result.
MoveEngine::WindowRecordLookup MoveEngine::recordsReadAtOnce(std::vector<WindowID> windows) const {
    // std::unique drops only neighbouring duplicates, so sorting has to come first. Duplicates do
    // occur, for instance when the move's target is itself a divider.
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    std::unordered_map<WindowID, WindowInfo> byWindow;
    if (!windows.empty()) {
        for (WindowInfo& found : WindowInfo::createWindows(reader_.bridging(), windows)) {
            byWindow.emplace(found.windowID, std::move(found));
        }
    }
    return [byWindow = std::move(byWindow)](WindowID window) -> std::optional<WindowInfo> {
        const auto found = byWindow.find(window);
        if (found == byWindow.end()) return std::nullopt;
        return found->second;
    };
}

// Reads the pair again and resolves it in a snapshot. The short form holds just the pair and the
// dividers, which is enough for the geometry check. It cannot answer questions of order, because
// items standing between the two are absent; those need the full enumeration.
Task<CurrentMoveEndpoints> MoveEngine::currentMoveEndpoints(MenuBarItem item, MenuBarItem target,
                                                                    DisplayID display, bool fullEnumeration) {
    requireMainActor();
    std::vector<MenuBarItem> pair{item, target};
    auto refreshing = reader_.refreshedItems(std::move(pair));
    std::vector<MenuBarItem> fresh = co_await std::move(refreshing);
    if (!fullEnumeration) {
        const std::vector<WindowID> anchors = moveAnchorWindows();
        co_return resolvedMoveEndpoints(
            item, target, withMoveAnchors(std::move(fresh), moveAnchorControlItems(anchors, recordsReadAtOnce(anchors))));
    }
    auto enumeration = co_await activeSpaceEnumeration(display);
    co_return resolvedMoveEndpoints(item, target, overlayFreshItems(std::move(enumeration.items), fresh));
}

// Does the work of currentMoveEndpoints for a pair whose source process and instance index are
// already settled. Those are passed on instead of being found out again, and the short form reads
// the windows once without suspending.
Task<CurrentMoveEndpoints> MoveEngine::settledMoveEndpoints(SettledMovePair pair, MenuBarItem item, MenuBarItem target,
                                                            DisplayID display, bool fullEnumeration) {
    if (!fullEnumeration) {
        // The pair's windows and the dividers' in one reading.
        const std::vector<WindowID> anchors = moveAnchorWindows();
        std::vector<WindowID> windows{pair.source.windowID, pair.target.windowID};
        windows.insert(windows.end(), anchors.begin(), anchors.end());
        const WindowRecordLookup record = recordsReadAtOnce(std::move(windows));
        std::vector<MenuBarItem> fresh = settledCopies(pair, record);
        // The dividers are taken from the same records as the pair, so the band and the endpoints
        // cannot stem from different moments.
        co_return resolvedMoveEndpoints(item, target,
                                        withMoveAnchors(std::move(fresh), moveAnchorControlItems(anchors, record)));
    }
    // The pair's records come with the enumeration's, so that the reading reads each window once.
    auto enumeration = co_await activeSpaceEnumeration(display);
    const std::vector<MenuBarItem> fresh = settledCopies(pair, [&](WindowID window) -> std::optional<WindowInfo> {
        const auto found = enumeration.windowsByID.find(window);
        if (found == enumeration.windowsByID.end()) return std::nullopt;
        return found->second;
    });
    co_return resolvedMoveEndpoints(item, target, overlayFreshItems(std::move(enumeration.items), fresh));
}

std::vector<MenuBarItem> MoveEngine::settledCopies(const SettledMovePair& pair, const WindowRecordLookup& record) {
    std::vector<MenuBarItem> fresh;
    for (const MenuBarItem* settled : {&pair.source, &pair.target}) {
        // A window that has gone yields no copy. In the short form the endpoint is then absent
        // from the snapshot and is reported as missing.
        if (const auto found = record(settled->windowID)) {
            fresh.push_back(reader_.resolved(*found, settled->sourcePID, settled->tag.instanceIndex));
        }
    }
    return fresh;
}

Task<MenuBarItem::EnumerationSnapshot> MoveEngine::activeSpaceEnumeration(DisplayID display) {
    auto enumeration = co_await reader_.getMenuBarItems(display, MenuBarWindowListOption::activeSpace, false);
    // Clones would stand in the snapshot as extra entries and could come between two real
    // neighbours in the order.
    std::erase_if(enumeration.items,
                  [](const MenuBarItem& entry) { return entry.tag.title == MenuBarItemTag::systemCloneTitle; });
    co_return enumeration;
}

std::vector<MenuBarItem> MoveEngine::withMoveAnchors(std::vector<MenuBarItem> fresh,
                                                     std::vector<MenuBarItem> anchors) {
    std::vector<MenuBarItem> snapshot = fresh;
    for (MenuBarItem& anchor : anchors) {
        const bool known = std::any_of(fresh.begin(), fresh.end(),
                                       [&](const MenuBarItem& entry) { return entry.windowID == anchor.windowID; });
        // An anchor whose window is already in the list is left out. If the target is a divider, a
        // second entry for its window would make two matches, and resolveMoveEndpoint would call
        // it recycled.
        if (!known) snapshot.push_back(std::move(anchor));
    }
    return snapshot;
}

// Uses the full enumeration because being in place means having no other item in between. A
// missing or recycled endpoint throws instead of giving false.
Task<bool> MoveEngine::isItemAtDestination(MenuBarItem item, MoveDestination destination, DisplayID display) {
    requireMainActor();
    const CurrentMoveEndpoints endpoints = co_await currentMoveEndpoints(item, destination.item, display, true);
    co_return isInPlace(endpoints, destination);
}

bool MoveEngine::isInPlace(const CurrentMoveEndpoints& endpoints, const MoveDestination& destination) {
    // A parked item waits off the bar, beside no destination, whatever the order of the x coordinates says.
    if (isParkedFrame(endpoints.source.bounds)) return false;
    const auto indices = snapshotOrderIndices(endpoints.snapshot, endpoints.source.windowID, endpoints.target.windowID);
    // An order that cannot be determined counts as not in place.
    if (!indices) return false;
    const auto [source, target] = *indices;
    // With the target at index 3, an item wanted on its right must be at 4 and one wanted on its
    // left at 2.
    return destination.side == MoveDestination::Side::rightOfItem ? source == target + 1 : source + 1 == target;
}

// Gives the positions of the two windows when the bar's items are ordered by left edge, or nothing
// when that order would be ambiguous.
std::optional<std::pair<std::size_t, std::size_t>> MoveEngine::snapshotOrderIndices(
    const std::vector<MenuBarItem>& snapshot, WindowID sourceWindow, WindowID targetWindow) {
    if (sourceWindow == targetWindow || snapshot.empty()) return std::nullopt;
    const auto onWindow = [&](WindowID window) {
        return std::count_if(snapshot.begin(), snapshot.end(), [&](const MenuBarItem& item) { return item.windowID == window; });
    };
    // Each window must occur exactly once. This also guarantees that the searches below find an
    // entry, as their results are dereferenced unchecked.
    if (onWindow(sourceWindow) != 1 || onWindow(targetWindow) != 1) return std::nullopt;
    // Items the system parked at x = -1 wait off the bar and stand beside nothing: only the endpoints keep theirs.
    std::vector<const MenuBarItem*> sorted;
    for (const MenuBarItem& item : snapshot) {
        // Parked items all share one x, so keeping them would add false neighbours. The endpoints
        // stay even if parked, because their own indices are asked for.
        if (item.windowID == sourceWindow || item.windowID == targetWindow || !isParkedFrame(item.bounds)) sorted.push_back(&item);
    }
    const auto minXOf = [&](WindowID window) {
        return (*std::find_if(sorted.begin(), sorted.end(), [&](const MenuBarItem* item) { return item->windowID == window; }))
            ->bounds.minX();
    };
    // A tie in x leaves the order to chance, so it gives no answer.
    for (const WindowID window : {sourceWindow, targetWindow}) {
        const double x = minXOf(window);
        // Only ties with an endpoint matter. Two other items at the same x may swap places without
        // changing how many stand before the source or the target.
        const bool tied = std::any_of(sorted.begin(), sorted.end(), [&](const MenuBarItem* item) {
            return item->windowID != window && item->bounds.minX() == x;
        });
        if (tied) return std::nullopt;
    }
    // Left edges of 460, 400 and 430 sort to 400, 430 and 460, so the window at 460 gets index 2.
    // Pointers are sorted, which leaves the snapshot's own order as it was.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MenuBarItem* a, const MenuBarItem* b) { return a->bounds.minX() < b->bounds.minX(); });
    const auto indexOf = [&](WindowID window) {
        return static_cast<std::size_t>(std::distance(
            sorted.begin(), std::find_if(sorted.begin(), sorted.end(),
                                         [&](const MenuBarItem* item) { return item->windowID == window; })));
    };
    return std::pair{indexOf(sourceWindow), indexOf(targetWindow)};
}

// Returns the placements of source and target, in that order, and throws if either has none. The
// snapshot must contain the dividers, since without one on the display the hidden band falls back
// to its default.
std::pair<MoveEndpointPlacement, MoveEndpointPlacement> MoveEngine::validateMoveGeometry(
    const MenuBarItem& source, const MenuBarItem& target, const std::vector<MenuBarItem>& snapshot,
    DisplayID display) const {
    requireMainActor();
    const Rect displayBounds = reader_.bridging().windowServer().displayBounds(display);
    const auto screens = moveDisplays(platform_);
    const HiddenBand band = hiddenBand(snapshot, displayBounds);
    // The log names the endpoint at fault, while the error names the moved item for both endpoints
    // and has the same kind.
    const auto reject = [&](const MenuBarItem& endpoint) {
        log_.warning("Move rejected stale or cross-display endpoint geometry for <" + endpoint.tag.description() +
                     " (windowID: " + std::to_string(endpoint.windowID) + ")>");
        return EventError(EventError::Kind::staleDestination, source);
    };
    // Stays empty on a display without a notch, which switches off the rule for items hidden
    // beside it.
    std::optional<double> notchEnd;
    if (const auto notch = notchZone(platform_.screens(), display)) notchEnd = notch->end;
    const auto sourcePlacement = placement(source, display, screens, band, notchEnd);
    if (!sourcePlacement) throw reject(source);
    const auto targetPlacement = placement(target, display, screens, band, notchEnd);
    if (!targetPlacement) throw reject(target);
    return {*sourcePlacement, *targetPlacement};
}

// Both returned points are the drop point, so a caller must not take the first for the item's
// present position. The item's bounds go into the log alone, and the target's position comes from
// the separate bounds argument, not from the destination's own item.
std::pair<Point, Point> MoveEngine::movePoints(const MenuBarItem& item, const MoveDestination& destination,
                                                       DisplayID display, Rect itemBounds, Rect targetBounds) const {
    requireMainActor();
    const Rect displayBounds = reader_.bridging().windowServer().displayBounds(display);
    const Point drop = dropPoint(destination.item, targetBounds, displayBounds, destination.side);
    log_.debug("Move points: startX=" + doubleDescription(drop.x) + " endX=" + doubleDescription(drop.x) +
               " startY=" + doubleDescription(drop.y) + " targetMinX=" + doubleDescription(targetBounds.minX()) +
               " itemMinX=" + doubleDescription(itemBounds.minX()) + " targetTag=" + destination.item.tag.description() +
               " itemTag=" + item.tag.description() + " display=" + std::to_string(display));
    return {drop, drop};
}

// The checks run from the strongest reason to the weakest: parked endpoints, then points outside
// the display or inside the notch, then a path across the notch, and last the item's kind and the
// setting.
MoveStrategy MoveEngine::chooseMoveStrategy(const MenuBarItem& item, MoveEndpointPlacement sourcePlacement,
                                                    MoveEndpointPlacement targetPlacement, DisplayID display,
                                                    Rect itemBounds, double endX) const {
    requireMainActor();
    // This has to come first, because a parked endpoint can lie outside the display and would
    // otherwise be turned down as an unsafe path.
    if (sourcePlacement == MoveEndpointPlacement::offscreen || targetPlacement == MoveEndpointPlacement::offscreen) {
        return MoveStrategy::parkedTeleport;
    }
    const Rect displayBounds = reader_.bridging().windowServer().displayBounds(display);
    // The path is measured from the item's horizontal middle to the drop position.
    const double start = itemBounds.midX();
    const auto outside = [&](double x) { return x < displayBounds.minX() || x > displayBounds.maxX(); };
    if (outside(start) || outside(endX)) return MoveStrategy::unsafePath;
    if (const auto notch = notchZone(platform_.screens(), display)) {
        // The edges belong to the zone: with a notch from 798 to 1002, a point at exactly 798 is
        // already unsafe.
        const auto within = [&](double x) { return notch->start <= x && x <= notch->end; };
        if (within(start) || within(endX)) return MoveStrategy::unsafePath;
        // With the same notch, a move from 1200 to 600 crosses it and so does one from 600 to
        // 1200, while one from 1200 to 1100 stays on its side.
        const bool crosses = (start < notch->start && notch->end < endX) || (notch->end < start && endX < notch->start);
        if (crosses) return MoveStrategy::crossNotchTeleport;
    }
    // Control items are teleported even when the setting asks for faithful drags.
    if (item.tag.isControlItem()) return MoveStrategy::teleport;
    // A movable generic Control Center item whose source process is unknown is dragged whatever
    // the setting says.
    const bool unaddressableSlot =
        item.tag.isMovable() && item.tag.isControlCenterGenericItem() && !item.sourcePID.has_value();
    return isFaithfulDragWanted(defaults_) || unaddressableSlot ? MoveStrategy::faithfulDrag : MoveStrategy::teleport;
}

// Tests one point of the destination item, its left edge at half height, whichever side the move
// aims for. The bounds are those stored in the destination, with no new reading, and an empty list
// of rectangles counts as clear.
bool MoveEngine::isDestinationClear(std::span<const Rect> rectangles, const MoveDestination& destination) {
    const Point probe{destination.item.bounds.minX(), destination.item.bounds.midY()};
    return std::none_of(rectangles.begin(), rectangles.end(), [&](const Rect& rect) { return rect.contains(probe); });
}

}  // namespace vell
