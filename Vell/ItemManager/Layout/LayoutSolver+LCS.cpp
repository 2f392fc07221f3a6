#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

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

// No index: for a uid of the first order that the second lacks, and for a run's start.
constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();

// Where each uid of `first` stands in `second`, kNoIndex for one it lacks; none when either order holds a uid
// twice, where a common subsequence is no longer an increasing run of positions.
std::optional<std::vector<std::size_t>> positionsInSecond(const std::vector<std::string>& first,
                                                          const std::vector<std::string>& second) {
    std::unordered_map<std::string_view, std::size_t> positionOf;
    positionOf.reserve(second.size());
    for (std::size_t position = 0; position < second.size(); ++position) {
        if (!positionOf.try_emplace(second[position], position).second) return std::nullopt;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(first.size());
    std::vector<std::size_t> positions;
    positions.reserve(first.size());
    for (const std::string& uid : first) {
        if (!seen.insert(uid).second) return std::nullopt;
        const auto found = positionOf.find(uid);
        positions.push_back(found == positionOf.end() ? kNoIndex : found->second);
    }
    return positions;
}

// A run of the first order's uids: its score and the index of its last uid.
struct Run {
    Score score;
    std::size_t last = kNoIndex;
};

// The best run ending at each position of the second order, as prefix maxima (a Fenwick tree): the best run ending
// before a position in O(log n), and a run recorded in O(log n).
class BestRunsByPosition {
public:
    explicit BestRunsByPosition(std::size_t positions) : nodes_(positions + 1) {}

    // An empty run when none ends before `position`.
    Run bestBefore(std::size_t position) const {
        Run best;
        for (std::size_t node = position; node > 0; node -= lowestBit(node)) {
            if (best.score < nodes_[node].score) best = nodes_[node];
        }
        return best;
    }

    // Of runs that score the same, the one recorded later is kept.
    void record(std::size_t position, const Run& run) {
        for (std::size_t node = position + 1; node < nodes_.size(); node += lowestBit(node)) {
            if (!(run.score < nodes_[node].score)) nodes_[node] = run;
        }
    }

private:
    static std::size_t lowestBit(std::size_t node) { return node & (~node + 1); }

    std::vector<Run> nodes_;
};

// With each uid once in both orders, a common subsequence is a run of `first`'s uids whose positions in the second
// order increase: the best such run in O(n log n) time and linear memory. Of equally good runs it keeps the one
// ending at the later uid of `first`, as the table's walk back does.
UIDSet bestIncreasingRun(const std::vector<std::string>& first, const std::vector<std::size_t>& positions,
                         std::size_t secondSize, const UIDSet& unestablished) {
    std::vector<std::size_t> previousOf(first.size(), kNoIndex);
    BestRunsByPosition bestRuns(secondSize);
    Run best;
    for (std::size_t index = 0; index < first.size(); ++index) {
        if (positions[index] == kNoIndex) continue;
        const Run before = bestRuns.bestBefore(positions[index]);
        const std::int64_t established = unestablished.contains(first[index]) ? 0 : 1;
        const Run run{{before.score.establishedCount + established, before.score.totalCount + 1}, index};
        previousOf[index] = before.last;
        bestRuns.record(positions[index], run);
        if (!(run.score < best.score)) best = run;
    }
    UIDSet kept;
    for (std::size_t index = best.last; index != kNoIndex; index = previousOf[index]) kept.insert(first[index]);
    return kept;
}

std::vector<std::string> keptOnlyIn(const std::vector<std::string>& order, const std::vector<std::string>& other) {
    const UIDSet held(other.begin(), other.end());
    std::vector<std::string> shared;
    std::ranges::copy_if(order, std::back_inserter(shared), [&](const std::string& uid) { return held.contains(uid); });
    return shared;
}

// What the planner knows while it places uids, by position in the desired order: each position's section and uid
// (numbered, equal numbers for equal uids), whether it is passed over as an anchor, and which uids are where they
// belong (kept, or placed earlier). Scans read these arrays, so that a long scan hashes no text.
class AnchorSearch {
public:
    AnchorSearch(const std::vector<std::string>& desired, const SectionByUID& sectionMap, const UIDSet& anchorExcluded,
                 const UIDSet& kept)
        : desired_(desired) {
        std::unordered_map<std::string_view, std::size_t> numberOf;
        numberAt_.reserve(desired.size());
        sectionAt_.reserve(desired.size());
        for (const std::string& uid : desired) {
            const auto [found, isNew] = numberOf.try_emplace(uid, numberOf.size());
            numberAt_.push_back(found->second);
            if (isNew) isKept_.push_back(kept.contains(uid));
            sectionAt_.push_back(&sectionKeyOf(sectionMap, uid));
            isExcludedAt_.push_back(anchorExcluded.contains(uid));
        }
        isWhereItBelongs_ = isKept_;
    }

    bool isKept(std::size_t position) const { return isKept_[numberAt_[position]]; }
    void markPlaced(std::size_t position) { isWhereItBelongs_[numberAt_[position]] = true; }

    // The destination of the uid at `position`.
    LCSPlannedDestination destination(std::size_t position) const {
        const std::string& section = *sectionAt_[position];
        const auto at = static_cast<std::ptrdiff_t>(position);
        if (auto after = scan(at + 1, 1, section)) return LCSPlannedDestination::leftOfUID(desired_[*after]);
        if (auto before = scan(at - 1, -1, section)) return LCSPlannedDestination::rightOfUID(desired_[*before]);
        return LCSPlannedDestination::sectionBoundary(sectionNamed(section));
    }

private:
    // The first anchor's position from `start` on in `step`s, until the section changes or the order ends.
    std::optional<std::size_t> scan(std::ptrdiff_t start, std::ptrdiff_t step, const std::string& section) const {
        for (std::ptrdiff_t k = start; k >= 0 && k < std::ssize(desired_); k += step) {
            const auto candidate = static_cast<std::size_t>(k);
            if (*sectionAt_[candidate] != section) return std::nullopt;
            if (isExcludedAt_[candidate]) continue;
            if (isWhereItBelongs_[numberAt_[candidate]]) return candidate;
        }
        return std::nullopt;
    }

    const std::vector<std::string>& desired_;
    std::vector<std::size_t> numberAt_;
    std::vector<const std::string*> sectionAt_;
    std::vector<bool> isExcludedAt_;
    std::vector<bool> isKept_;            // by uid number
    std::vector<bool> isWhereItBelongs_;  // by uid number: kept, or placed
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

UIDSet longestCommonSubsequenceByTable(const std::vector<std::string>& first, const std::vector<std::string>& second,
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

UIDSet longestCommonSubsequence(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                const UIDSet& unestablished) {
    if (first.empty() || second.empty()) return {};
    const std::optional<std::vector<std::size_t>> positions = positionsInSecond(first, second);
    if (!positions) return longestCommonSubsequenceByTable(first, second, unestablished);
    return bestIncreasingRun(first, *positions, second.size(), unestablished);
}

std::vector<LCSPlannedMove> planLCSMoves(const std::vector<std::string>& current, const std::vector<std::string>& desired,
                                         const SectionByUID& sectionMap, const UIDSet& anchorExcluded,
                                         const UIDSet& unestablished) {
    const std::vector<std::string> commonCurrent = keptOnlyIn(current, desired);
    const std::vector<std::string> commonDesired = keptOnlyIn(desired, current);
    const UIDSet kept = longestCommonSubsequence(commonCurrent, commonDesired, unestablished);
    AnchorSearch search(commonDesired, sectionMap, anchorExcluded, kept);
    std::vector<LCSPlannedMove> moves;
    for (std::size_t position = 0; position < commonDesired.size(); ++position) {
        if (search.isKept(position)) continue;
        moves.push_back({commonDesired[position], search.destination(position)});
        search.markPlaced(position);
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
