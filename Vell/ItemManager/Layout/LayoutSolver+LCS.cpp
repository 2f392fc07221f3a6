#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

namespace vell::LayoutSolver {

namespace {

// A common subsequence's worth: its length first, then how many of its uids are established.
struct Score {
    std::int64_t establishedCount = 0;
    std::int64_t totalCount = 0;

    std::strong_ordering operator<=>(const Score& other) const {
        if (const auto total = totalCount <=> other.totalCount; total != 0) return total;
        return establishedCount <=> other.establishedCount;
    }
    bool operator==(const Score&) const = default;
};

// The (m + 1) × (n + 1) table of best scores, row i for the first i uids of one order, column j of the other.
class ScoreTable {
public:
    ScoreTable(std::size_t rows, std::size_t columns) : columns_(columns + 1), cells_((rows + 1) * columns_) {}

    Score& at(std::size_t row, std::size_t column) { return cells_[row * columns_ + column]; }

private:
    std::size_t columns_;
    std::vector<Score> cells_;
};

// The two orders with each uid replaced by a number, equal numbers for equal uids, so that the m × n comparisons of
// the table compare numbers rather than texts.
struct UIDNumbers {
    UIDNumbers(const std::vector<std::string>& firstOrder, const std::vector<std::string>& secondOrder) {
        std::unordered_map<std::string, std::size_t> numberOf;
        const auto numbered = [&](const std::vector<std::string>& order) {
            std::vector<std::size_t> numbers;
            numbers.reserve(order.size());
            for (const std::string& uid : order) numbers.push_back(numberOf.try_emplace(uid, numberOf.size()).first->second);
            return numbers;
        };
        first = numbered(firstOrder);
        second = numbered(secondOrder);
    }

    std::vector<std::size_t> first;
    std::vector<std::size_t> second;
};

std::vector<std::string> keptOnlyIn(const std::vector<std::string>& order, const std::vector<std::string>& other) {
    const UIDSet held(other.begin(), other.end());
    std::vector<std::string> shared;
    std::ranges::copy_if(order, std::back_inserter(shared), [&](const std::string& uid) { return held.contains(uid); });
    return shared;
}

// What the planner knows while it places uids: the section map, the anchors to pass over, and the uids that are
// where they belong (kept, or placed earlier).
struct AnchorSearch {
    const std::vector<std::string>& desired;
    const SectionByUID& sectionMap;
    const UIDSet& anchorExcluded;
    const UIDSet& kept;
    UIDSet placed;

    // The first anchor from `start` on in `step`s, until the section changes or the order ends.
    std::optional<std::string> scan(std::ptrdiff_t start, std::ptrdiff_t step, const std::string& section) const {
        for (std::ptrdiff_t k = start; k >= 0 && k < std::ssize(desired); k += step) {
            const std::string& candidate = desired[static_cast<std::size_t>(k)];
            if (sectionKeyOf(sectionMap, candidate) != section) return std::nullopt;
            if (anchorExcluded.contains(candidate)) continue;
            if (kept.contains(candidate) || placed.contains(candidate)) return candidate;
        }
        return std::nullopt;
    }

    LCSPlannedDestination destination(const std::string& uid) const {
        const std::ptrdiff_t position = std::ranges::find(desired, uid) - desired.begin();
        const std::string& section = sectionKeyOf(sectionMap, uid);
        if (auto after = scan(position + 1, 1, section)) return LCSPlannedDestination::leftOfUID(std::move(*after));
        if (auto before = scan(position - 1, -1, section)) return LCSPlannedDestination::rightOfUID(std::move(*before));
        return LCSPlannedDestination::sectionBoundary(sectionNamed(section));
    }
};

}  // namespace

MenuBarSectionName sectionNamed(const std::string& sectionKey) {
    return menuBarSectionName(sectionKey).value_or(MenuBarSectionName::visible);
}

const std::string& sectionKeyOf(const SectionByUID& sectionMap, const std::string& uid) {
    static const std::string visibleKey(rawValue(MenuBarSectionName::visible));
    const auto found = sectionMap.find(uid);
    return found == sectionMap.end() ? visibleKey : found->second;
}

UIDSet longestCommonSubsequence(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                const UIDSet& unestablished) {
    const std::size_t m = first.size();
    const std::size_t n = second.size();
    if (m == 0 || n == 0) return {};
    const UIDNumbers numbers(first, second);
    ScoreTable table(m, n);
    for (std::size_t i = 1; i <= m; ++i) {
        const std::int64_t established = unestablished.contains(first[i - 1]) ? 0 : 1;
        for (std::size_t j = 1; j <= n; ++j) {
            if (numbers.first[i - 1] == numbers.second[j - 1]) {
                const Score& diagonal = table.at(i - 1, j - 1);
                table.at(i, j) = {diagonal.establishedCount + established, diagonal.totalCount + 1};
            } else {
                const Score& above = table.at(i - 1, j);
                const Score& left = table.at(i, j - 1);
                table.at(i, j) = left < above ? above : left;
            }
        }
    }
    UIDSet kept;
    for (std::size_t i = m, j = n; i > 0 && j > 0;) {
        if (numbers.first[i - 1] == numbers.second[j - 1]) {
            kept.insert(first[i - 1]);
            --i;
            --j;
        } else if (table.at(i, j - 1) < table.at(i - 1, j)) {
            --i;
        } else {
            --j;
        }
    }
    return kept;
}

std::vector<LCSPlannedMove> planLCSMoves(const std::vector<std::string>& current, const std::vector<std::string>& desired,
                                         const SectionByUID& sectionMap, const UIDSet& anchorExcluded,
                                         const UIDSet& unestablished) {
    const std::vector<std::string> commonCurrent = keptOnlyIn(current, desired);
    const std::vector<std::string> commonDesired = keptOnlyIn(desired, current);
    const UIDSet kept = longestCommonSubsequence(commonCurrent, commonDesired, unestablished);
    AnchorSearch search{commonDesired, sectionMap, anchorExcluded, kept, {}};
    std::vector<LCSPlannedMove> moves;
    for (const std::string& uid : commonDesired) {
        if (kept.contains(uid)) continue;
        moves.push_back({uid, search.destination(uid)});
        search.placed.insert(uid);
    }
    return moves;
}

std::vector<std::string> alignSectionsToReference(const std::vector<std::string>& order,
                                                  const std::vector<std::string>& reference,
                                                  const SectionByUID& sectionMap,
                                                  const std::unordered_set<std::string>& sections) {
    if (sections.empty()) return order;
    std::unordered_map<std::string, std::size_t> rank;
    for (std::size_t position = 0; position < reference.size(); ++position) rank[reference[position]] = position;
    const auto rankOf = [&](const std::string& uid) {
        const auto found = rank.find(uid);
        return found == rank.end() ? std::numeric_limits<std::size_t>::max() : found->second;
    };

    // Each listed section's uids in reference order; the stable sort keeps unranked ones in their order.
    std::unordered_map<std::string, std::vector<std::string>> refill;
    for (const std::string& uid : order) {
        const std::string& section = sectionKeyOf(sectionMap, uid);
        if (sections.contains(section)) refill[section].push_back(uid);
    }
    std::unordered_map<std::string, std::size_t> nextOf;
    for (auto& [section, uids] : refill) {
        std::ranges::stable_sort(uids, {}, rankOf);
        nextOf[section] = 0;
    }

    std::vector<std::string> aligned;
    aligned.reserve(order.size());
    for (const std::string& uid : order) {
        const std::string& section = sectionKeyOf(sectionMap, uid);
        aligned.push_back(sections.contains(section) ? refill[section][nextOf[section]++] : uid);
    }
    return aligned;
}

}  // namespace vell::LayoutSolver
