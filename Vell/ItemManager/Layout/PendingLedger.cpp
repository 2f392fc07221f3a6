/*
 * Turns one pending entry and a snapshot of the bar into a single instruction. Items being shown
 * are ruled out first, then the entry's kind decides: a wait is kept or declared over, and a
 * section entry is dropped, left for later or given a destination. Ending a wait does not yet move
 * the item; the caller has to plan again with the section entry that replaces it.
 */
#include "Vell/ItemManager/Layout/PendingLedger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>

namespace vell::PendingLedger {

namespace {

using SkipReason = PendingMove::SkipReason;

// The result points into the caller's items and holds only as long as they are neither changed nor
// destroyed.
const MenuBarItem* firstItemMatching(std::span<const MenuBarItem> items, std::string_view identifier) {
    const auto found =
        std::ranges::find_if(items, [&](const MenuBarItem& item) { return item.tag.tagIdentifier() == identifier; });
    return found == items.end() ? nullptr : &*found;
}

std::optional<std::string> entryText(const TextDictionary& entry, std::string_view key) {
    const auto found = entry.find(std::string(key));
    if (found == entry.end()) return std::nullopt;
    return found->second;
}

// Beside the neighbour the item stood next to before it was shown, when that neighbour is on the bar.
std::optional<MoveDestination> returnDestination(const std::string& identifier, const BarState& bar,
                                                 const PendingReturnDestinations& returnDestinations) {
    const auto stored = returnDestinations.find(identifier);
    if (stored == returnDestinations.end()) return std::nullopt;
    const auto neighborIdentifier = entryText(stored->second, ReturnDestination::kNeighborKey);
    if (!neighborIdentifier) return std::nullopt;
    const MenuBarItem* neighbor = firstItemMatching(bar.items, *neighborIdentifier);
    if (!neighbor) return std::nullopt;
    // Any position other than the left one, a missing one included, means the right side.
    if (entryText(stored->second, ReturnDestination::kPositionKey) == ReturnDestination::kLeftPosition) {
        return MoveDestination::leftOfItem(*neighbor);
    }
    return MoveDestination::rightOfItem(*neighbor);
}

// To the right of the item's fallback neighbour, when that neighbour is on the bar.
std::optional<MoveDestination> fallbackDestination(const std::string& identifier, const BarState& bar,
                                                   const FallbackNeighbors& fallbackNeighbors) {
    const auto tag = fallbackNeighbors.find(identifier);
    if (tag == fallbackNeighbors.end()) return std::nullopt;
    const MenuBarItem* neighbor = firstItemMatching(bar.items, tag->second.tagIdentifier());
    if (!neighbor) return std::nullopt;
    return MoveDestination::rightOfItem(*neighbor);
}

// To the left of the section's divider; the always-hidden section without its divider starts left of the hidden
// one.
MoveDestination dividerDestination(MenuBarSectionName section, const ControlItemPair& dividers) {
    if (section == MenuBarSectionName::alwaysHidden && dividers.alwaysHidden) {
        return MoveDestination::leftOfItem(*dividers.alwaysHidden);
    }
    return MoveDestination::leftOfItem(dividers.hidden);
}

PendingMove planWait(const PendingEntry::WaitForRelaunch& wait, const MenuBarItem* item, WallInstant now,
                     std::optional<Duration> relaunchTimeout) {
    // This comes before the time-out check, so an entry whose item is absent is kept however old
    // it is; the wait can only end once the item is on the bar again.
    if (!item) return PendingMove::skip(SkipReason::itemNotPresent);
    // A new window means the application relaunched.
    if (item->windowID != wait.windowID || hasWaitForRelaunchExpired(wait.setAt, now, relaunchTimeout)) {
        return PendingMove::promoteWaitForRelaunch(wait.section);
    }
    return PendingMove::skip(SkipReason::waitForRelaunchActive);
}

PendingMove planSection(const std::string& identifier, MenuBarSectionName section, const BarState& bar,
                        const PendingReturnDestinations& returnDestinations,
                        const FallbackNeighbors& fallbackNeighbors) {
    // An item that belongs in the visible section needs no hiding, so its entry goes even when the
    // item is not on the bar.
    if (section == MenuBarSectionName::visible) return PendingMove::clearEntry();
    const MenuBarItem* item = firstItemMatching(bar.items, identifier);
    if (!item) return PendingMove::skip(SkipReason::itemNotPresent);
    const auto fresher = bar.boundsForWindowID.find(item->windowID);
    // The left edge of this frame is what counts. With the divider ending at 900, an item starting
    // at 899 is taken as hidden already and its entry is cleared, while one starting at 900 is
    // moved.
    const Rect frame = fresher != bar.boundsForWindowID.end() ? fresher->second : item->bounds;
    // Left of the hidden divider is the hidden or the always-hidden section: either way it is hidden already.
    if (frame.minX() < bar.hiddenBounds.maxX()) return PendingMove::clearEntry();

    // Either of the first two sources gives none when its neighbour is not on the bar. The divider
    // always gives a destination, so the dereference at the end is valid.
    auto destination = returnDestination(identifier, bar, returnDestinations);
    if (!destination) destination = fallbackDestination(identifier, bar, fallbackNeighbors);
    if (!destination) destination = dividerDestination(section, bar.controlItems);
    return PendingMove::move(*item, std::move(*destination));
}

}  // namespace

PendingMove planMoves(const PendingEntry& entry, const BarState& barState,
                      const PendingReturnDestinations& returnDestinations, const FallbackNeighbors& fallbackNeighbors,
                      WallInstant now, std::optional<Duration> relaunchTimeout) {
    // Asked before the entry's kind is looked at, so while its item is shown an entry is neither
    // promoted nor cleared, whatever its age or section.
    if (barState.activelyShownTags.contains(entry.tagIdentifier)) return PendingMove::skip(SkipReason::activelyShown);
    if (const auto* wait = std::get_if<PendingEntry::WaitForRelaunch>(&entry.kind)) {
        return planWait(*wait, firstItemMatching(barState.items, entry.tagIdentifier), now, relaunchTimeout);
    }
    return planSection(entry.tagIdentifier, std::get<PendingEntry::Section>(entry.kind).section, barState,
                       returnDestinations, fallbackNeighbors);
}

bool hasWaitForRelaunchExpired(std::optional<WallInstant> setAt, WallInstant now, std::optional<Duration> timeout) {
    if (!timeout) return false;
    // An undated wait has no age to measure, so under a time-out it ends at once instead of
    // lasting until the window changes.
    if (!setAt) return true;
    // For a time-out of 24 hours, 86399.5 seconds round to 86400 and end the wait, while 86399.4
    // do not. If the clock was set back to before the start, the elapsed time is negative and such
    // a wait goes on.
    const double elapsed = std::round(std::chrono::duration<double>(now - *setAt).count());
    const auto timeoutSeconds = std::chrono::duration_cast<std::chrono::seconds>(*timeout).count();
    return static_cast<double>(timeoutSeconds) <= elapsed;
}

}  // namespace vell::PendingLedger
