/*
 * Decides where items that the layout does not name should go. A uid is first looked up in the
 * saved section order by three increasingly loose comparisons; only when all of them fail do the
 * new-items settings choose between an anchor and a section's default place. Two filters beside
 * this collect uids: one from items without a source process, the other by removing excluded uids
 * from a list. The functions share no state, and the placements name positions without changing
 * any order.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+Placements.h"

#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <algorithm>
#include <functional>

namespace vell::LayoutSolver {

namespace {

// The first saved entry, under a section key, that `matches`.
std::optional<SavedPosition> firstSavedEntry(const SectionOrder& savedSectionOrder,
                                             const std::function<bool(const std::string&)>& matches) {
    // Keys that name no section are passed over. The index counts from the start of that section's
    // saved list, including entries that did not match.
    for (const auto& [key, identifiers] : savedSectionOrder) {
        const auto section = menuBarSectionName(key);
        if (!section) continue;
        const auto found = std::ranges::find_if(identifiers, matches);
        if (found != identifiers.end()) return SavedPosition{*section, static_cast<int>(found - identifiers.begin())};
    }
    return std::nullopt;
}

// The first two non-empty colon-separated pieces joined by a colon; none when there are fewer.
std::optional<std::string> savedBaseOf(std::string_view uid) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (pieces.size() < 2 && start <= uid.size()) {
        // Clamping turns a missing colon into the end of the text, so the last piece is taken like
        // the others and the next start lies past the end, which stops the loop.
        const std::size_t colon = std::min(uid.find(':', start), uid.size());
        // An empty piece is skipped, not counted: "a::b:2" yields a and b and so "a:b", while "a:"
        // has one piece and yields none.
        if (colon > start) pieces.push_back(uid.substr(start, colon - start));
        start = colon + 1;
    }
    if (pieces.size() < 2) return std::nullopt;
    return std::string(pieces[0]) + ":" + std::string(pieces[1]);
}

MenuBarSectionName newItemsSection(const NewItemsPlacement& placement) {
    return menuBarSectionName(placement.sectionKey).value_or(MenuBarSectionName::hidden);
}

// Candidates are tried in the set's order, and an exact match has no precedence over a canonical
// one that comes earlier. The result is the candidate's own spelling, not the anchor's, which
// matters because the target order later looks the anchor up by exact comparison.
std::optional<std::string> anchorAmong(const std::set<std::string>& candidates, const std::string& anchor) {
    const std::string canonicalAnchor = canonicalIdentifier(anchor);
    const auto found = std::ranges::find_if(candidates, [&](const std::string& candidate) {
        return candidate == anchor || canonicalIdentifier(candidate) == canonicalAnchor;
    });
    return found == candidates.end() ? std::nullopt : std::optional(*found);
}

}  // namespace

// Each comparison runs over all sections before the next begins, so an exact entry in a later
// section wins over a looser match in an earlier one.
std::optional<SavedPosition> savedPosition(const std::string& uid, const SectionOrder& savedSectionOrder) {
    if (auto exact = firstSavedEntry(savedSectionOrder, [&](const std::string& entry) { return entry == uid; })) {
        return exact;
    }
    const std::string normalized = MenuBarItemTag::normalizedIdentifier(uid);
    if (normalized != uid) {
        auto byNormalized = firstSavedEntry(savedSectionOrder, [&](const std::string& entry) {
            return MenuBarItemTag::normalizedIdentifier(entry) == normalized;
        });
        if (byNormalized) return byNormalized;
    }
    const auto base = savedBaseOf(uid);
    if (!base) return std::nullopt;
    // The base is known to be present here, so an entry without a base compares unequal and cannot
    // match. A uid "ns:title:3" is found through a saved "ns:title" or "ns:title:1".
    return firstSavedEntry(savedSectionOrder, [&](const std::string& entry) { return savedBaseOf(entry) == base; });
}

std::unordered_map<std::string, UnmanagedPlacement> unmanagedPlacements(const std::vector<std::string>& unmanaged,
                                                                        const SectionOrder& savedSectionOrder,
                                                                        const NewItemsPlacement& newItemsPlacement,
                                                                        const std::set<std::string>& anchorCandidates) {
    const MenuBarSectionName section = newItemsSection(newItemsPlacement);
    // The anchor identifier is dereferenced below only when this holds, so the check for its
    // presence must stay part of it.
    const bool looksForAnchor = newItemsPlacement.anchorIdentifier &&
                                newItemsPlacement.relation != NewItemsPlacement::Relation::sectionDefault;
    std::unordered_map<std::string, UnmanagedPlacement> placements;
    for (const std::string& uid : unmanaged) {
        // A saved position takes precedence over the new-items settings, even when those name an
        // anchor.
        if (const auto saved = savedPosition(uid, savedSectionOrder)) {
            placements.insert_or_assign(uid, UnmanagedPlacement{*saved});
            continue;
        }
        const auto anchor =
            looksForAnchor ? anchorAmong(anchorCandidates, *newItemsPlacement.anchorIdentifier) : std::nullopt;
        placements.insert_or_assign(uid, anchor ? UnmanagedPlacement::newItemAnchored(section, *anchor,
                                                                                      newItemsPlacement.relation)
                                                : UnmanagedPlacement::newItemDefault(section));
    }
    return placements;
}

UIDSet unresolvedControlCenterUIDs(std::span<const MenuBarItem> items) {
    UIDSet uids;
    for (const MenuBarItem& item : items) {
        if (!item.sourcePID && item.tag.namespace_ == MenuBarItemTag::Namespace::controlCenter()) {
            uids.insert(item.tag.tagIdentifier());
        }
    }
    return uids;
}

std::vector<std::string> unmanagedUIDs(const std::vector<std::string>& uids, const UIDSet& firstExcluded,
                                       const std::array<std::optional<std::string>, 3>& excludedUIDs,
                                       const UIDSet& secondExcluded, const UIDSet& thirdExcluded) {
    std::vector<std::string> unmanaged;
    std::ranges::copy_if(uids, std::back_inserter(unmanaged), [&](const std::string& uid) {
        // The uid is wrapped in an optional for the comparison, so an empty slot in the array
        // equals no uid and excludes nothing. Repeated uids that pass are kept as often as they
        // occur.
        return !firstExcluded.contains(uid) && !secondExcluded.contains(uid) && !thirdExcluded.contains(uid) &&
               std::ranges::find(excludedUIDs, std::optional(uid)) == excludedUIDs.end();
    });
    return unmanaged;
}

}  // namespace vell::LayoutSolver
