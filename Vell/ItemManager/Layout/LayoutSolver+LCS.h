#pragma once

#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vell::LayoutSolver {

// Uid to section key ("visible", "hidden", "alwaysHidden"); a uid missing from it counts as visible.
using SectionByUID = std::unordered_map<std::string, std::string>;
using UIDSet = std::unordered_set<std::string>;

// Where a planned move puts its item: immediately left or right of the item with a uid, or at a section's
// boundary when its section holds no item to stand beside.
struct LCSPlannedDestination {
    enum class Kind { leftOfUID, rightOfUID, sectionBoundary };

    static LCSPlannedDestination leftOfUID(std::string uid) { return {Kind::leftOfUID, std::move(uid), {}}; }
    static LCSPlannedDestination rightOfUID(std::string uid) { return {Kind::rightOfUID, std::move(uid), {}}; }
    static LCSPlannedDestination sectionBoundary(MenuBarSectionName section) {
        return {Kind::sectionBoundary, {}, section};
    }

    Kind kind;
    std::string uid;                  // the anchor's, for the two anchored kinds
    MenuBarSectionName section = {};  // for a section boundary

    bool operator==(const LCSPlannedDestination&) const = default;
};

struct LCSPlannedMove {
    std::string uid;
    LCSPlannedDestination destination;

    bool operator==(const LCSPlannedMove&) const = default;
};

// The section key's section: "hidden" and "alwaysHidden" name theirs, any other key the visible one.
MenuBarSectionName sectionNamed(const std::string& sectionKey);
// The section key of `uid`, "visible" when the map lacks it.
const std::string& sectionKeyOf(const SectionByUID& sectionMap, const std::string& uid);

// The uids of a longest common subsequence of `first` and `second`, among the longest the one keeping the most
// uids that are not `unestablished`. Orders are expected to hold each uid once, which takes O(n log n); where one
// holds a uid twice, the general table below answers.
UIDSet longestCommonSubsequence(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                const UIDSet& unestablished);
// The same by the (m + 1) × (n + 1) table of best scores, for orders of any uids, repeated ones too.
UIDSet longestCommonSubsequenceByTable(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                       const UIDSet& unestablished);

// The moves, in desired order, that bring `current` to `desired` over the uids both hold: the longest common
// subsequence stays (preferring established uids), every other uid goes beside the nearest uid of its own section
// after it in `desired` that stays or was placed before it, else beside the nearest before it, else to its
// section's boundary. `anchorExcluded` uids are passed over as anchors. Empty when nothing has to move.
std::vector<LCSPlannedMove> planLCSMoves(const std::vector<std::string>& current, const std::vector<std::string>& desired,
                                         const SectionByUID& sectionMap, const UIDSet& anchorExcluded,
                                         const UIDSet& unestablished);

// `order` with the slots of each of `sections` (section keys) refilled in the order of `reference`; uids the
// reference lacks follow those it has, in their order in `order`. Other sections' uids keep their places.
std::vector<std::string> alignSectionsToReference(const std::vector<std::string>& order,
                                                  const std::vector<std::string>& reference,
                                                  const SectionByUID& sectionMap,
                                                  const std::unordered_set<std::string>& sections);

}  // namespace vell::LayoutSolver
