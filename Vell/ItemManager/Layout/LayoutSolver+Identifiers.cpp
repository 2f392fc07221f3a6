/*
 * Splits item identifiers at their first colon and decides which of them a layout keeps. The small
 * predicates each judge one identifier, while profileItemIdentifiers needs two passes over the
 * whole order: the first gathers titles and marks repeats, the second drops entries by what was
 * gathered. An entry's fate can therefore depend on entries in other lists. The functions build
 * new values and leave the input order unchanged.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"

#include "Vell/Items/InstanceSuffix.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Items/SystemNamespaceNames.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <unordered_set>
#include <vector>

namespace vell::LayoutSolver {

namespace {

constexpr std::array<std::string_view, 3> kOwnControlItemTitles = {
    "Vell.ControlItem.Visible", "Vell.ControlItem.Hidden", "Vell.ControlItem.AlwaysHidden"};
constexpr std::string_view kControlItemTitlePrefix = "Vell.ControlItem.";
constexpr std::string_view kSpacerMarker = ".Spacer.";

bool isDigitsOnly(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char character) { return character >= '0' && character <= '9'; });
}

bool isInControlCenter(std::string_view identifier) {
    // Compares the namespace as written, without resolving aliases first.
    return identifierNamespace(identifier) == SystemNamespaceNames::controlCenter;
}

// "Item-" and digits, as the system titles a slot it has no name for.
bool isGenericSlotTitle(std::string_view title) {
    return title.starts_with("Item-") && isDigitsOnly(title.substr(5));
}

std::string_view withoutTrailingColonAndDigits(std::string_view text) {
    // Searches from the right, so only the last suffix goes: "Item-0:2" becomes "Item-0", while
    // "Item-0" and "a:b" stay as they are.
    const auto colon = text.rfind(':');
    return colon != std::string_view::npos && isDigitsOnly(text.substr(colon + 1)) ? text.substr(0, colon) : text;
}

// What the rules look at across all lists: the titles of Control Center's entries, and those of the regular
// entries of other namespaces.
class IdentifierFilter {
public:
    // The filter holds a reference to `excluding`, which must outlive it. That member is declared
    // before the title sets and is already bound when isRegularEntry reads it in this loop.
    IdentifierFilter(const SectionOrder& sectionOrder, const std::set<std::string>& excluding) : excluding_(excluding) {
        for (const auto& [key, identifiers] : sectionOrder) {
            for (const std::string& identifier : identifiers) {
                if (isInControlCenter(identifier)) {
                    controlCenterTitles_.insert(identifierTitle(identifier));
                } else if (isRegularEntry(identifier)) {
                    // Entries that are neither Control Center's nor regular leave no title behind,
                    // so an entry that would itself be dropped cannot cause another to be dropped.
                    otherTitles_.insert(identifierTitle(identifier));
                }
            }
        }
    }

    bool drops(const std::string& identifier) const {
        const std::string title = identifierTitle(identifier);
        // An identifier that its canonical Control Center form would change is filed under another
        // namespace, so this spelling goes.
        if (MenuBarItemTag::canonicalControlCenterIdentifier(identifier) != identifier) return true;
        // The regular entry of the other namespace wins over Control Center's entry of the same
        // title.
        if (isInControlCenter(identifier) && otherTitles_.contains(title)) return true;
        // A provisional namespace alone is no reason to drop an entry; one whose title nothing
        // else accounts for stays.
        if (hasProvisionalNamespace(identifier, excluding_) && standsForAnotherEntry(identifier, title)) return true;
        if (isInControlCenter(identifier) && hasEmptySlotTitle(identifier)) return true;
        if (isOwnNonControlItemIdentifier(identifier)) return true;
        if (identifierBaseTitle(identifier) == MenuBarItemTag::systemCloneTitle) return true;
        return titleNamesNamespace(identifier);
    }

private:
    bool isRegularEntry(const std::string& identifier) const {
        return MenuBarItemTag::canonicalControlCenterIdentifier(identifier) == identifier &&
               !isOwnNonControlItemIdentifier(identifier) && !titleNamesNamespace(identifier) &&
               !hasProvisionalNamespace(identifier, excluding_);
    }

    // An identity filed under a name that repeats what a real owner's entry already says. A generic slot title
    // does not count as said elsewhere: an application without a bundle identifier files its own items so.
    bool standsForAnotherEntry(const std::string& identifier, const std::string& title) const {
        // One Control Center entry anywhere in the order is enough to drop every entry filed under
        // an excluded name, whatever its title.
        if (excluding_.contains(identifierNamespace(identifier)) && !controlCenterTitles_.empty()) return true;
        if (controlCenterTitles_.contains(title)) return true;
        if (title.starts_with(kControlItemTitlePrefix) || title.find(kSpacerMarker) != std::string::npos) return true;
        // The instance suffix is removed only for the generic test, so "Item-0:1" counts as
        // generic and is kept here, while other titles must match in full, suffix included.
        return !isGenericSlotTitle(withoutTrailingColonAndDigits(title)) && otherTitles_.contains(title);
    }

    const std::set<std::string>& excluding_;
    std::unordered_set<std::string> controlCenterTitles_;
    std::unordered_set<std::string> otherTitles_;
};

// Per key, whether each position may stay: across the section keys, visited visible, hidden, always-hidden, only
// the first entry of each normalised identifier; under other keys every entry.
std::map<std::string, std::vector<bool>> allowedEntries(const SectionOrder& sectionOrder) {
    std::map<std::string, std::vector<bool>> allowed;
    // All flags start as true and have the length of their list, so the section loop below can
    // assign by index and lists under other keys need no further work.
    for (const auto& [key, identifiers] : sectionOrder) allowed[key].assign(identifiers.size(), true);
    std::unordered_set<std::string> seen;
    for (const MenuBarSectionName section :
         {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        const auto list = sectionOrder.find(std::string(rawValue(section)));
        if (list == sectionOrder.end()) continue;
        auto& flags = allowed[list->first];
        for (std::size_t index = 0; index < list->second.size(); ++index) {
            // The insertion reports whether the identifier is new. If x stands in visible and
            // again in hidden before y, hidden's flags become false, true. Entries are recorded
            // here without asking the filter, so a dropped one still claims its identifier.
            flags[index] = seen.insert(MenuBarItemTag::normalizedIdentifier(list->second[index])).second;
        }
    }
    return allowed;
}

}  // namespace

std::string identifierNamespace(std::string_view identifier) {
    // Without a colon, find returns npos and substr takes the whole text.
    return std::string(identifier.substr(0, identifier.find(':')));
}

std::string identifierTitle(std::string_view identifier) {
    const auto colon = identifier.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(identifier.substr(colon + 1));
}

std::string identifierBaseTitle(std::string_view identifier) {
    const std::string title = identifierTitle(identifier);
    // Only a title that splits into stem and suffix is shortened; any other is returned whole.
    const auto suffix = splitInstanceSuffix(title);
    return suffix ? std::string(suffix->stem) : title;
}

std::string canonicalIdentifier(std::string_view identifier) {
    const std::string namespaceText = identifierNamespace(identifier);
    const std::string canonical = MenuBarItemTag::aliasedNamespace(namespaceText);
    if (canonical == namespaceText) return std::string(identifier);
    const auto colon = identifier.find(':');
    // The tail is copied from its colon on, so title and instance index survive unchanged; with an
    // alias from a to b, "a:t:1" becomes "b:t:1".
    return colon == std::string_view::npos ? canonical : canonical + std::string(identifier.substr(colon));
}

SectionOrder canonicalizedSectionOrder(const SectionOrder& sectionOrder) {
    SectionOrder canonical;
    for (const auto& [key, identifiers] : sectionOrder) {
        // Creating the list before the loop keeps keys whose lists are empty.
        auto& list = canonical[key];
        list.reserve(identifiers.size());
        for (const std::string& identifier : identifiers) list.push_back(canonicalIdentifier(identifier));
    }
    return canonical;
}

bool isOwnNonControlItemIdentifier(std::string_view identifier) {
    if (identifierNamespace(identifier) != MenuBarItemTag::Namespace::ownApp().description()) return false;
    const std::string baseTitle = identifierBaseTitle(identifier);
    // The spacer marker may stand anywhere in the base title, but a control item must match one of
    // the three titles exactly.
    return baseTitle.find(kSpacerMarker) == std::string::npos &&
           std::ranges::find(kOwnControlItemTitles, baseTitle) == kOwnControlItemTitles.end();
}

bool titleNamesNamespace(std::string_view identifier) {
    const std::string baseTitle = identifierBaseTitle(identifier);
    // Both sides go through the aliases, so a title that uses one spelling of a namespace still
    // matches an entry filed under the other. An empty title never matches.
    return !baseTitle.empty() && MenuBarItemTag::aliasedNamespace(baseTitle) ==
                                     MenuBarItemTag::aliasedNamespace(identifierNamespace(identifier));
}

bool hasProvisionalNamespace(std::string_view identifier, const std::set<std::string>& excluding) {
    const std::string namespaceText = identifierNamespace(identifier);
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    return excluding.contains(namespaceText) ||
           std::ranges::any_of(namespaceText, [](unsigned char character) { return std::isspace(character); });
}

bool hasEmptySlotTitle(std::string_view identifier) {
    const std::string title = identifierTitle(identifier);
    // For "ns::3" the title is ":3", an instance index with no title before it, and counts as
    // empty; "ns:Item-0" does not.
    return title.empty() || (title.starts_with(':') && isDigitsOnly(std::string_view(title).substr(1)));
}

SectionOrder profileItemIdentifiers(const SectionOrder& sectionOrder, const std::set<std::string>& excluding) {
    // Both passes read the complete input order before anything is removed, so the outcome does
    // not depend on which key is visited first.
    const IdentifierFilter filter(sectionOrder, excluding);
    const auto allowed = allowedEntries(sectionOrder);
    SectionOrder kept;
    for (const auto& [key, identifiers] : sectionOrder) {
        const auto& flags = allowed.at(key);
        auto& list = kept[key];
        std::unordered_set<std::string> keptHere;
        for (std::size_t index = 0; index < identifiers.size(); ++index) {
            const std::string& identifier = identifiers[index];
            // In the section lists the flags already catch exact repeats, so keptHere matters for
            // the other keys. It records only kept entries.
            if (filter.drops(identifier) || !flags[index] || keptHere.contains(identifier)) continue;
            keptHere.insert(identifier);
            list.push_back(identifier);
        }
    }
    return kept;
}

}  // namespace vell::LayoutSolver
