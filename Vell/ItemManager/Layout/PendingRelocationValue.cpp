/*
 * Converts between the stored text of a pending relocation and the entry that PendingLedger plans
 * with. Reading tries the marker form first and then a bare section key; a text that is neither
 * gives no entry. The window and the section are essential to a marker, whereas a date that cannot
 * be read is merely dropped.
 */
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"

#include "Vell/Items/DecimalInteger.h"

#include <chrono>
#include <limits>

namespace vell {

namespace {

std::optional<WindowID> windowIDOf(std::string_view text) {
    const auto number = parseDecimalInteger(text);
    // The range is checked before the cast, which would otherwise wrap a negative or too large
    // number into the ID of some other window.
    if (!number || *number < 0 || *number > std::numeric_limits<WindowID>::max()) return std::nullopt;
    return static_cast<WindowID>(*number);
}

// Seconds since 1970 as a date the wall clock can hold: its nanoseconds run out in the year 2262.
std::optional<std::chrono::sys_seconds> dateOf(std::string_view text) {
    constexpr auto kFurthest = std::chrono::duration_cast<std::chrono::seconds>(WallInstant::duration::max()).count();
    const auto seconds = parseDecimalInteger(text);
    // A count beyond this bound would overflow when pendingEntry converts the date to the wall
    // clock's finer unit.
    if (!seconds || *seconds > kFurthest || *seconds < -kFurthest) return std::nullopt;
    return std::chrono::sys_seconds(std::chrono::seconds(*seconds));
}

}  // namespace

std::string WaitForRelaunchMarker::make(WindowID windowID, MenuBarSectionName section, WallInstant date) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    return std::string(prefix) + std::to_string(windowID) + ":" + std::string(rawValue(section)) + ":" +
           std::to_string(seconds);
}

std::optional<WaitForRelaunchMarker> WaitForRelaunchMarker::parse(std::string_view text) {
    if (!text.starts_with(prefix)) return std::nullopt;
    const std::string_view rest = text.substr(prefix.size());
    const auto firstColon = rest.find(':');
    if (firstColon == std::string_view::npos) return std::nullopt;
    const auto windowID = windowIDOf(rest.substr(0, firstColon));
    const std::string_view afterWindow = rest.substr(firstColon + 1);
    const auto secondColon = afterWindow.find(':');
    // Without a second colon the length is npos and the section takes all the remaining text, so a
    // marker without a date still parses.
    const auto section = menuBarSectionName(afterWindow.substr(0, secondColon));
    if (!windowID || !section) return std::nullopt;
    WaitForRelaunchMarker marker{*windowID, *section, std::nullopt};
    if (secondColon != std::string_view::npos) marker.date = dateOf(afterWindow.substr(secondColon + 1));
    return marker;
}

std::optional<PendingLedger::PendingEntry> pendingEntry(std::string tagIdentifier, std::string_view value) {
    using Entry = PendingLedger::PendingEntry;
    if (const auto marker = WaitForRelaunchMarker::parse(value)) {
        // A missing date is passed on as such, and hasWaitForRelaunchExpired then ends the wait at
        // once if there is a time-out.
        const auto setAt = marker->date ? std::optional<WallInstant>(*marker->date) : std::nullopt;
        return Entry{std::move(tagIdentifier), Entry::WaitForRelaunch{marker->windowID, marker->section, setAt}};
    }
    if (const auto section = menuBarSectionName(value)) return Entry{std::move(tagIdentifier), Entry::Section{*section}};
    return std::nullopt;
}

}  // namespace vell
