/*
 * Rewrites aliased namespaces in a section order and, separately, drops the entries that cannot
 * match a live item. The pruning goes over the order twice: the first pass collects titles across
 * the lists, so that the second can judge an entry by what is listed elsewhere, before or after
 * it. The second pass takes the lists in claiming order, and an entry that survives the rules
 * claims its normalised identifier against later repeats. The rewrite neither prunes nor merges:
 * entries it makes equal both stay.
 */
#include "Vell/ItemManager/SectionOrderPruning.h"

#include "Vell/Items/InstanceSuffix.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

namespace vell {

namespace {

constexpr std::string_view kControlCenterNamespace = "com.apple.controlcenter";
constexpr std::array<std::string_view, 3> kOwnControlItemTitles = {
    "Vell.ControlItem.Visible", "Vell.ControlItem.Hidden", "Vell.ControlItem.AlwaysHidden"};

// An identifier cut at its first colon; the title is everything after it.
struct Entry {
    // Without a colon the whole text is the namespace and the title stays empty. "a:b:1" gives the
    // namespace "a" and the title "b:1", so an index at the end is still part of the title.
    explicit Entry(const std::string& text) : identifier(text) {
        const auto colon = text.find(':');
        namespaceText = text.substr(0, colon);
        if (colon != std::string::npos) title = text.substr(colon + 1);
    }

    // The title without its instance suffix.
    std::string stem() const {
        const auto suffix = splitInstanceSuffix(title);
        return std::string(suffix ? suffix->stem : std::string_view(title));
    }

    std::string identifier;
    std::string namespaceText;
    std::string title;
};

bool isDigits(std::string_view text) {
    // Empty text is refused explicitly, as all_of alone would accept it; the check for "Item-"
    // with nothing after it relies on that.
    return !text.empty() && std::ranges::all_of(text, [](char character) { return character >= '0' && character <= '9'; });
}

// The text without a trailing colon and digits.
std::string_view withoutTrailingIndex(std::string_view text) {
    const auto colon = text.rfind(':');
    // "Item-0:2" becomes "Item-0"; "Item-0" and "Item-0:" stay as they are.
    return colon != std::string_view::npos && isDigits(text.substr(colon + 1)) ? text.substr(0, colon) : text;
}

bool hasWhitespace(std::string_view text) {
    return std::ranges::any_of(text, [](unsigned char character) { return std::isspace(character); });
}

// The entries of the whole order, sorted into what the rules look at across lists.
class PruningContext {
public:
    // Keeps a reference to `displayNames`, which must outlive the context.
    PruningContext(const SectionOrder& order, const std::set<std::string>& displayNames)
        : displayNames_(displayNames), ownNamespace_(MenuBarItemTag::Namespace::ownApp().description()) {
        for (const auto& [key, identifiers] : order) {
            for (const std::string& identifier : identifiers) {
                const Entry entry(identifier);
                if (entry.namespaceText == kControlCenterNamespace) {
                    controlCenterTitles_.insert(entry.title);
                } else if (isRegularTitleSource(entry)) {
                    regularTitles_.insert(entry.title);
                    if (!hasWhitespace(entry.namespaceText)) ownedRegularTitles_.insert(entry.title);
                }
            }
        }
    }

    bool isUnmatchable(const Entry& entry) const {
        if (MenuBarItemTag::canonicalControlCenterIdentifier(entry.identifier) != entry.identifier) return true;
        if (entry.namespaceText == kControlCenterNamespace && isShadowedControlCenterEntry(entry)) return true;
        if (entry.namespaceText == ownNamespace_ && !isOwnDividerOrSpacer(entry)) return true;
        if (isStandInForAnotherEntry(entry)) return true;
        const std::string stem = entry.stem();
        if (stem == MenuBarItemTag::systemCloneTitle) return true;
        // Both sides go through the aliases, so a title that repeats its namespace under another
        // alias is caught too.
        return !stem.empty() &&
               MenuBarItemTag::aliasedNamespace(stem) == MenuBarItemTag::aliasedNamespace(entry.namespaceText);
    }

private:
    // A regular entry in canonical form whose title says something of its own.
    bool isRegularTitleSource(const Entry& entry) const {
        // Titles of display-name entries must not count. With a Control Center entry for T
        // present, a display-name entry for T is dropped; if its title also shadowed the Control
        // Center entry, T would be lost from both.
        if (entry.namespaceText == ownNamespace_ || displayNames_.contains(entry.namespaceText)) return false;
        if (MenuBarItemTag::canonicalControlCenterIdentifier(entry.identifier) != entry.identifier) return false;
        return MenuBarItemTag::aliasedNamespace(entry.stem()) != MenuBarItemTag::aliasedNamespace(entry.namespaceText);
    }

    bool isShadowedControlCenterEntry(const Entry& entry) const {
        // "com.apple.controlcenter::3" has the title ":3", an index with nothing before it, and is
        // dropped.
        const bool isInstanceOnly = entry.title.starts_with(':') && isDigits(std::string_view(entry.title).substr(1));
        return entry.title.empty() || isInstanceOnly || regularTitles_.contains(entry.title);
    }

    bool isOwnDividerOrSpacer(const Entry& entry) const {
        const std::string stem = entry.stem();
        return std::ranges::find(kOwnControlItemTitles, stem) != kOwnControlItemTitles.end() ||
               stem.find(".Spacer.") != std::string::npos;
    }

    // An entry filed under a display name of Control Center, or a namespace no bundle identifier has, that
    // stands for an item already listed under its real owner. A generic title counts as listed only under a
    // namespace that is a bundle identifier: an application without one files its own items under its name, and
    // its entry would otherwise stand in for itself.
    bool isStandInForAnotherEntry(const Entry& entry) const {
        const bool isDisplayName = displayNames_.contains(entry.namespaceText);
        if (!isDisplayName && !hasWhitespace(entry.namespaceText)) return false;
        // One Control Center entry anywhere in the order is enough to drop a display-name entry,
        // whatever its title; without one, the title checks below decide.
        if (isDisplayName && !controlCenterTitles_.empty()) return true;
        if (controlCenterTitles_.contains(entry.title)) return true;
        if (entry.title.starts_with("Vell.ControlItem.") || entry.title.find(".Spacer.") != std::string::npos) {
            return true;
        }
        // "Some App:Item-0:2" is cut to "Item-0" and goes when an entry such as
        // "com.example.app:Item-0" is listed. A title such as "Clock" is not generic, so this last
        // check keeps it.
        const std::string_view bare = withoutTrailingIndex(entry.title);
        const bool isGenericTitle = bare.starts_with("Item-") && isDigits(bare.substr(5));
        return isGenericTitle && ownedRegularTitles_.contains(std::string(bare));
    }

    const std::set<std::string>& displayNames_;
    const std::string ownNamespace_;
    std::set<std::string> controlCenterTitles_;
    std::set<std::string> regularTitles_;
    std::set<std::string> ownedRegularTitles_;  // of regular entries whose namespace has no whitespace
};

// The lists in claiming order: visible, hidden, always-hidden, then the others, which claim only within
// themselves.
std::vector<SectionOrder::const_iterator> claimingOrder(const SectionOrder& order) {
    // The iterators point into `order`, which must stay alive and unchanged while they are used.
    std::vector<SectionOrder::const_iterator> lists;
    for (const MenuBarSectionName section :
         {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        if (const auto found = order.find(std::string(rawValue(section))); found != order.end()) {
            lists.push_back(found);
        }
    }
    for (auto list = order.begin(); list != order.end(); ++list) {
        if (!menuBarSectionName(list->first)) lists.push_back(list);
    }
    return lists;
}

}  // namespace

SectionOrder canonicalizedSectionOrder(const SectionOrder& order) {
    const auto& aliases = MenuBarItemTag::namespaceAliases();
    SectionOrder canonical;
    for (const auto& [key, identifiers] : order) {
        auto& list = canonical[key];
        for (const std::string& identifier : identifiers) {
            const auto colon = identifier.find(':');
            const auto alias = aliases.find(identifier.substr(0, colon));
            if (alias == aliases.end()) {
                list.push_back(identifier);
            } else {
                // The tail starts at the colon itself, so "old:T" with the alias "new" becomes
                // "new:T".
                list.push_back(colon == std::string::npos ? alias->second
                                                          : alias->second + identifier.substr(colon));
            }
        }
    }
    return canonical;
}

SectionOrder profileItemIdentifiers(const SectionOrder& order, const std::set<std::string>& controlCenterDisplayNames) {
    const PruningContext context(order, controlCenterDisplayNames);
    SectionOrder pruned;
    std::unordered_set<std::string> claimedBySections;
    for (const auto list : claimingOrder(order)) {
        const bool isSection = menuBarSectionName(list->first).has_value();
        std::unordered_set<std::string> claimedHere;
        // Fetched before any entry is judged, so a list emptied by the rules keeps its key.
        auto& kept = pruned[list->first];
        for (const std::string& identifier : list->second) {
            const Entry entry(identifier);
            // Tested before the claim, so a dropped entry does not block a later one with the same
            // normalised identifier.
            if (context.isUnmatchable(entry)) continue;
            const std::string normalized = MenuBarItemTag::normalizedIdentifier(identifier);
            // Take visible [A], hidden [A, B] and a list under some other key [A, A], the letters
            // being normalised identifiers: the results are [A], [B] and [A]. The other list looks
            // only at its own claims.
            if (claimedHere.contains(normalized) || (isSection && claimedBySections.contains(normalized))) continue;
            claimedHere.insert(normalized);
            kept.push_back(identifier);
        }
        if (isSection) claimedBySections.insert(claimedHere.begin(), claimedHere.end());
    }
    return pruned;
}

}  // namespace vell
