/*
 * Turns a saved section order into a lookup and holds live item frames against it. The lookup maps
 * identifiers and their base forms to one section apiece; the test then walks the candidates,
 * derives the present section of each from the divider frames and stops at the first mismatch.
 * Ambiguity on either side, in the saved order or in the frames, counts as no divergence. The
 * functions keep no state between calls.
 */
#include "Vell/ItemManager/Layout/SavedLayoutDivergence.h"

namespace vell {

namespace {

// Where the candidate stands now; none when it straddles a divider or is a notch ejection waiting in the hidden
// section.
std::optional<MenuBarSectionName> currentDivergenceSection(const DivergenceCandidate& candidate,
                                                           const std::optional<Rect>& alwaysHiddenBounds,
                                                           const std::set<std::string>& ejectedIdentifiers,
                                                           const Rect& hiddenBounds) {
    const Rect& bounds = candidate.bounds;
    // The bar reads left to right as always hidden, hidden, visible, with a divider between
    // neighbours. With the hidden divider at 100 to 110, an item starting at 110 is visible, while
    // one starting at 109 falls through to the overlap test below.
    if (bounds.minX() >= hiddenBounds.maxX()) return MenuBarSectionName::visible;
    if (alwaysHiddenBounds) {
        if (alwaysHiddenBounds->minX() >= bounds.maxX()) return MenuBarSectionName::alwaysHidden;
        // The item already reaches past the divider's left edge here, so starting before its right
        // edge means overlap. With the divider at 50 to 60, an item at 30 to 50 is always hidden,
        // one at 45 to 55 has no section, and one starting at 60 goes on.
        if (alwaysHiddenBounds->maxX() > bounds.minX()) return std::nullopt;
    }
    if (bounds.maxX() > hiddenBounds.minX()) return std::nullopt;
    // Tested last, so an ejected item that stands in the visible or always-hidden section is still
    // compared with its saved place.
    if (ejectedIdentifiers.contains(candidate.uniqueIdentifier)) return std::nullopt;
    return MenuBarSectionName::hidden;
}

// Each identifier's single section; those listed under two or more are left out.
std::map<std::string, MenuBarSectionName> savedSingleSections(
    const std::map<std::string, std::set<MenuBarSectionName>>& sections) {
    std::map<std::string, MenuBarSectionName> single;
    for (const auto& [identifier, names] : sections) {
        // The names are a set, so a repeat within one section still leaves a single name and is
        // kept.
        if (names.size() == 1) single.emplace(identifier, *names.begin());
    }
    return single;
}

}  // namespace

std::optional<MenuBarSectionName> SavedSectionLookup::section(const std::string& identifier) const {
    if (const auto found = sectionByIdentifier.find(identifier); found != sectionByIdentifier.end()) {
        return found->second;
    }
    // Lets a changed last part still match: with "a:b:0" saved as hidden, "a:b:1" is found through
    // "a:b". Had "a:b:1" been saved as visible as well, its own entry would have answered above.
    const auto base = sectionByBaseIdentifier.find(savedLayoutBaseIdentifier(identifier));
    if (base != sectionByBaseIdentifier.end()) return base->second;
    return std::nullopt;
}

std::string savedLayoutBaseIdentifier(std::string_view identifier) {
    const auto first = identifier.find(':');
    if (first == std::string_view::npos) return std::string(identifier);
    // "a:b:c" gives "a:b". For "a:b" the second search finds nothing, and that result as a length
    // takes the whole string.
    return std::string(identifier.substr(0, identifier.find(':', first + 1)));
}

SavedSectionLookup savedSectionsByIdentifier(const SectionOrder& order) {
    std::map<std::string, std::set<MenuBarSectionName>> byIdentifier;
    std::map<std::string, std::set<MenuBarSectionName>> byBase;
    for (const auto& [key, identifiers] : order) {
        const auto section = menuBarSectionName(key);
        if (!section) continue;
        for (const std::string& identifier : identifiers) {
            byIdentifier[identifier].insert(*section);
            byBase[savedLayoutBaseIdentifier(identifier)].insert(*section);
        }
    }
    return {savedSingleSections(byIdentifier), savedSingleSections(byBase)};
}

bool sectionDivergence(std::span<const DivergenceCandidate> candidates, const SavedSectionLookup& lookup,
                       const std::optional<Rect>& alwaysHiddenBounds, const std::set<std::string>& ejectedIdentifiers,
                       const std::set<std::string>& temporarilyShownIdentifiers, const Rect& hiddenBounds) {
    if (lookup.isEmpty()) return false;
    for (const DivergenceCandidate& candidate : candidates) {
        if (temporarilyShownIdentifiers.contains(candidate.tagIdentifier)) continue;
        const auto saved = lookup.section(candidate.uniqueIdentifier);
        if (!saved) continue;
        const auto current = currentDivergenceSection(candidate, alwaysHiddenBounds, ejectedIdentifiers, hiddenBounds);
        if (current && *current != *saved) return true;
    }
    return false;
}

}  // namespace vell
