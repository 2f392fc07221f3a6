/*
 * Picks the log lines worth quoting in a move report out of a raw stretch of log text.
 * recentLogLines walks the text backwards from its end, hands each non-empty line to
 * entryCategory, and keeps the line when logCategories contains the category that comes back.
 * Working from the end lets it stop once the limit is reached, so older text is left unparsed.
 */
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"

#include <algorithm>

namespace vell {

namespace {

bool isSpace(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\v' || character == '\f' ||
           character == '\r';
}

// Moves past one run of non-blank characters and the single blank after it; false when there is no such run.
bool skipWord(std::string_view& rest) {
    const auto end = std::find_if(rest.begin(), rest.end(), isSpace);
    if (end == rest.begin() || end == rest.end() || *end != ' ') return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.begin()) + 1);
    return true;
}

// The category of a line in the log's entry form, "DATE TIME [LEVEL] [Category] …"; none for any other line.
std::optional<std::string_view> entryCategory(std::string_view line) {
    // The date and time only have to be single words followed by a space. For "D T [INFO]
    // [EventTap] x" the two skips leave "[INFO] [EventTap] x", and the steps below cut that down
    // to "EventTap".
    if (!skipWord(line) || !skipWord(line)) return std::nullopt;
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto levelEnd = std::find_if_not(line.begin() + 1, line.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (levelEnd == line.begin() + 1 || levelEnd == line.end() || *levelEnd != ']') return std::nullopt;
    line.remove_prefix(static_cast<std::size_t>(levelEnd - line.begin()) + 1);
    if (line.size() < 2 || line[0] != ' ' || line[1] != '[') return std::nullopt;
    line.remove_prefix(2);
    const auto categoryEnd = line.find(']');
    if (categoryEnd == 0 || categoryEnd == std::string_view::npos) return std::nullopt;
    return line.substr(0, categoryEnd);
}

}  // namespace

const std::set<std::string, std::less<>>& MoveFailureDiagnosticReport::logCategories() {
    // The transparent comparator lets contains take a string_view without building a string.
    static const std::set<std::string, std::less<>> categories = {
        "AppState",           "ControlItem",      "DisplaySettingsManager",    "EventTap",
        "LayoutBarContainer", "LayoutBarItemView", "LayoutBarPaddingView",     "Listener",
        "MenuBarItem",        "MenuBarItemManager", "MenuBarItemSpacingManager", "MenuBarManager",
        "MouseHelpers",       "NSScreen",          "Pellis.Connection",         "SourcePIDCache",
        "StaleIdentifierLedger", "WindowInfo",
    };
    return categories;
}

std::vector<std::string> MoveFailureDiagnosticReport::recentLogLines(std::string_view text, std::int64_t limit) {
    std::vector<std::string> selected;
    if (limit <= 0) return selected;
    std::size_t end = text.size();
    while (end > 0 && static_cast<std::int64_t>(selected.size()) < limit) {
        // Searching from end - 1 passes over the line feed that ended the previous step. In
        // "a\nb\n" the lines come out as "", "b", "a".
        const std::size_t newline = text.rfind('\n', end - 1);
        const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        const std::string_view line = text.substr(start, end - start);
        const auto category = line.empty() ? std::nullopt : entryCategory(line);
        if (category && logCategories().contains(*category)) selected.emplace_back(line);
        end = newline == std::string_view::npos ? 0 : newline;
    }
    // Lines were gathered newest first, so this restores log order.
    std::ranges::reverse(selected);
    return selected;
}

}  // namespace vell
