/*
 * Works on ordered lists of uids: picks the uid a divider goes beside, orders a set by a list,
 * puts saved uids back among their neighbours, and judges or fingerprints what an enumeration
 * returned. The functions keep no state between calls and return new values. Only the divider
 * functions build on each other, the one with a side starting from the plain boundary anchor. The
 * merge leans on two local helpers that treat a position equal to the list's size as not found.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"

#include "Vell/Items/MenuBarItemTag.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace vell::LayoutSolver {

namespace {

// Both sides go through the same aliasing, so a title that spells the owner by an alias still
// matches. An empty title does not count, whatever the namespace.
bool isTitledAsOwner(const std::pair<std::string, std::string>& namespaceAndTitle) {
    const auto& [namespaceText, title] = namespaceAndTitle;
    return !title.empty() &&
           MenuBarItemTag::aliasedNamespace(title) == MenuBarItemTag::aliasedNamespace(namespaceText);
}

// Gives the list's size when the uid is absent, which callers compare with to tell a miss from a
// hit.
std::ptrdiff_t positionIn(const std::vector<std::string>& list, const std::string& uid) {
    return std::ranges::find(list, uid) - list.begin();
}

// Where an absent saved uid goes: before the first later saved uid the list holds, else after the nearest
// earlier one, else at the end.
std::ptrdiff_t insertionPosition(const std::vector<std::string>& list, const std::vector<std::string>& saved,
                                 std::size_t savedIndex) {
    const auto end = static_cast<std::ptrdiff_t>(list.size());
    for (std::size_t later = savedIndex + 1; later < saved.size(); ++later) {
        if (const auto at = positionIn(list, saved[later]); at != end) return at;
    }
    // The test reads the index before lowering it, so the unsigned walk starts at savedIndex - 1,
    // ends after 0 and is skipped for the first saved uid.
    for (std::size_t earlier = savedIndex; earlier-- > 0;) {
        if (const auto at = positionIn(list, saved[earlier]); at != end) return at + 1;
    }
    return end;
}

}  // namespace

// With hidden [h1, h2], visible [v1, v2] and live {h2, v1} the result is h2; with live {v1} alone
// it is v1, as the visible list is searched from its end.
std::optional<std::string> firstLiveBoundaryAnchor(const std::vector<std::string>& hidden,
                                                   const std::vector<std::string>& visible, const UIDSet& live) {
    const auto isLive = [&](const std::string& uid) { return live.contains(uid); };
    if (const auto first = std::ranges::find_if(hidden, isLive); first != hidden.end()) return *first;
    if (const auto last = std::find_if(visible.rbegin(), visible.rend(), isLive); last != visible.rend()) return *last;
    return std::nullopt;
}

std::optional<DividerAnchor> hiddenDividerAnchor(const std::vector<std::string>& hidden,
                                                 const std::vector<std::string>& visible, const UIDSet& live,
                                                 const UIDSet& controls) {
    auto anchor = firstLiveBoundaryAnchor(hidden, visible, live);
    if (!anchor || controls.contains(*anchor)) return std::nullopt;
    // The anchor alone does not tell which list it came from, so the hidden search is repeated and
    // compared. This must happen before the anchor is moved into the result.
    const auto firstLiveHidden = std::ranges::find_if(hidden, [&](const std::string& uid) { return live.contains(uid); });
    const bool isFromHidden = firstLiveHidden != hidden.end() && *firstLiveHidden == *anchor;
    return DividerAnchor{std::move(*anchor), isFromHidden ? DividerAnchor::Side::right : DividerAnchor::Side::left};
}

std::vector<std::string> orderedTargets(const std::vector<std::string>& list, const UIDSet& members, bool forward) {
    std::vector<std::string> targets;
    UIDSet listed;
    for (const std::string& uid : list) {
        // The insertion into the seen set keeps the first occurrence of a repeated uid and drops
        // the rest.
        if (members.contains(uid) && listed.insert(uid).second) targets.push_back(uid);
    }
    // Reversing comes before the unlisted members are added, so those stay last and ascending in
    // both directions. For list [c, a, c] and members {a, b, c} the result is c, a, b forward and
    // a, c, b otherwise.
    if (!forward) std::ranges::reverse(targets);
    std::vector<std::string> unlisted;
    std::ranges::copy_if(members, std::back_inserter(unlisted), [&](const std::string& uid) { return !listed.contains(uid); });
    std::ranges::sort(unlisted);
    targets.insert(targets.end(), unlisted.begin(), unlisted.end());
    return targets;
}

std::set<std::string> addingIdentifiers(std::set<std::string> identifiers, const std::map<std::string, std::string>& map,
                                        std::string_view valuePrefix) {
    for (const auto& [key, value] : map) {
        if (value.starts_with(valuePrefix)) identifiers.insert(key);
    }
    return identifiers;
}

std::vector<std::string> mergingAbsentSavedUIDs(std::vector<std::string> list, const std::vector<std::string>& saved,
                                                const std::unordered_set<std::string>& present,
                                                const std::unordered_set<std::string>& presentIdentifiers) {
    // Each insertion changes the list the next round searches. With saved [a, b, c, d] and list
    // [a, d], b goes before d at 1, then c before d at 2, giving [a, b, c, d]. A uid repeated in
    // the saved list is found the second time and skipped.
    for (std::size_t index = 0; index < saved.size(); ++index) {
        const std::string& uid = saved[index];
        const bool isAbsent = std::ranges::find(list, uid) == list.end() && !present.contains(uid) &&
                              !MenuBarItemTag::baseIdentifier(uid, presentIdentifiers);
        if (isAbsent) list.insert(list.begin() + insertionPosition(list, saved, index), uid);
    }
    return list;
}

bool titlesLookLikeOwners(std::span<const std::pair<std::string, std::string>> namespaceTitlePairs) {
    const std::string own = MenuBarItemTag::Namespace::ownApp().description();
    const auto isOwnTitledAsOwner = [&](const auto& pair) {
        return MenuBarItemTag::aliasedNamespace(pair.first) == MenuBarItemTag::aliasedNamespace(own) &&
               isTitledAsOwner(pair);
    };
    // One such item of the application's own decides at once, even when there are fewer than four
    // pairs.
    if (std::ranges::any_of(namespaceTitlePairs, isOwnTitledAsOwner)) return true;
    if (namespaceTitlePairs.size() < 4) return false;
    const auto titledAsOwner = std::ranges::count_if(namespaceTitlePairs, isTitledAsOwner);
    // Doubling the count avoids the rounding of a halved size: 2 of 5 fails as 4 < 5, 3 of 5
    // passes as 6 >= 5.
    return 2 * static_cast<std::size_t>(titledAsOwner) >= namespaceTitlePairs.size();
}

std::string orderFingerprint(const std::vector<std::string>& identifiers) {
    constexpr std::uint32_t kPrime = 435;  // the low 32 bits of 64-bit FNV-1a's prime
    constexpr std::uint8_t kSeparator = 0x1F;
    std::uint32_t value = 0x84222325;  // the low 32 bits of its offset basis
    // The low 32 bits of a product depend only on the low 32 bits of its factors, so wrapping
    // 32-bit arithmetic matches the low half of the 64-bit hash.
    const auto mix = [&](std::uint8_t byte) { value = (value ^ byte) * kPrime; };
    for (const std::string& identifier : identifiers) {
        for (const char byte : identifier) mix(static_cast<std::uint8_t>(byte));
        // The separator keeps the boundaries in the hash, so that ["ab", "c"] and ["a", "bc"] feed
        // different bytes.
        mix(kSeparator);
    }
    // Eight digits and the terminating null; the format pads with zeros to keep the width fixed.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", value);
    return digits;
}

}  // namespace vell::LayoutSolver
