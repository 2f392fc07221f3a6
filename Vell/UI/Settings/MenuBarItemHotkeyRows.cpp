/*
 * Builds the rows of the per-item hotkey list from the item cache, the hotkeys and the stored
 * names. A first pass takes the live items section by section and notes their identifiers; a
 * second adds the assigned hotkeys whose identifiers were not noted, sorted among themselves. Live
 * rows therefore always come before absent ones.
 */
#include "Vell/UI/Settings/MenuBarItemHotkeyRows.h"

#include <algorithm>
#include <cctype>
#include <ranges>
#include <set>
#include <string_view>
#include <tuple>

namespace vell {

namespace {

// The identifier's pieces between colons, empty ones dropped.
std::vector<std::string_view> identifierPieces(std::string_view identifier) {
    // The pieces are views into the identifier's text, which must outlive them. "a::b" gives "a"
    // and "b".
    std::vector<std::string_view> pieces;
    for (const auto piece : identifier | std::views::split(':')) {
        if (!piece.empty()) pieces.emplace_back(piece.begin(), piece.end());
    }
    return pieces;
}

std::map<std::string, std::string> readCustomNames(const std::optional<PlistValue>& stored) {
    std::map<std::string, std::string> names;
    const PlistDictionary* dictionary = stored ? stored->getIf<PlistDictionary>() : nullptr;
    if (!dictionary) return {};
    for (const auto& [identifier, value] : *dictionary) {
        const std::string* name = value.getIf<std::string>();
        // One value that is not a text discards all names, including those already read.
        if (!name) return {};
        names.emplace(identifier, *name);
    }
    return names;
}

std::string lowercased(std::string_view text) {
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::vector<MenuBarItemHotkeyRow> buildItemHotkeyRows(
    const std::map<MenuBarSectionName, std::vector<MenuBarItem>>& items,
    const std::map<std::string, std::shared_ptr<Hotkey>>& itemHotkeys, const std::optional<PlistValue>& customNames,
    Workspace& workspace) {
    std::set<std::string> seen;
    std::vector<MenuBarItemHotkeyRow> rows;
    for (const MenuBarSectionName section :
         {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        const auto found = items.find(section);
        if (found == items.end()) continue;
        for (const MenuBarItem& item : std::views::reverse(found->second)) {
            if (item.tag.isControlItem() || !item.sourcePID) continue;
            std::string identifier = item.tag.tagIdentifier();
            const auto hotkey = itemHotkeys.find(identifier);
            // The hotkey is checked first, so an identifier enters the set only when its row is
            // really added.
            if (hotkey == itemHotkeys.end() || !seen.insert(identifier).second) continue;
            rows.push_back({.id = std::move(identifier), .name = item.displayName(workspace),
                            .bundle = item.tag.namespace_.description(), .item = item, .hotkey = hotkey->second});
        }
    }

    const std::map<std::string, std::string> names = readCustomNames(customNames);
    std::vector<MenuBarItemHotkeyRow> absent;
    for (const auto& [identifier, hotkey] : itemHotkeys) {
        if (!hotkey->keyCombination() || seen.contains(identifier)) continue;
        const std::vector<std::string_view> pieces = identifierPieces(identifier);
        const auto custom = names.find(identifier);
        // For "a:b:c" without a custom name the row is named "b" and its owner is "a". An empty
        // custom name counts as none, and a lone "a" serves as both name and owner.
        std::string name = custom != names.end() && !custom->second.empty() ? custom->second
                           : pieces.size() >= 2                             ? std::string(pieces[1])
                                                                            : identifier;
        absent.push_back({.id = identifier, .name = std::move(name),
                          .bundle = pieces.empty() ? std::string() : std::string(pieces.front()), .item = std::nullopt,
                          .hotkey = hotkey});
    }
    // Names equal but for letter case need an order of their own for the sort to have a strict one.
    std::ranges::sort(absent, {}, [](const MenuBarItemHotkeyRow& row) {
        // "Clock" and "clock" tie on the first key, and the exact name then puts "Clock" first.
        return std::make_tuple(lowercased(row.name), row.name, row.id);
    });
    std::ranges::move(absent, std::back_inserter(rows));
    return rows;
}

}  // namespace vell
