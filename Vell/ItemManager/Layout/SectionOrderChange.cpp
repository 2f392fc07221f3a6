/*
 * Renders the difference between two section orders as one line of text for the log. The union of
 * the keys is walked in sorted order, and each key is described from its two lists, with a missing
 * key read as an empty list. Fingerprints stand in for the identifiers, which keeps the line
 * short.
 */
#include "Vell/ItemManager/Layout/SectionOrderChange.h"

#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"

#include <algorithm>
#include <set>

namespace vell {

namespace {

constexpr std::string_view kArrow = "\u2192";

const std::vector<std::string>& listOf(const SectionOrder& order, const std::string& section) {
    static const std::vector<std::string> empty;
    const auto found = order.find(section);
    return found == order.end() ? empty : found->second;
}

std::size_t displacedPositions(const std::vector<std::string>& previous, const std::vector<std::string>& current) {
    std::size_t displaced = 0;
    // Equal member sets can still come from lists of different lengths when one repeats an
    // identifier, so the walk ends with the shorter list.
    for (std::size_t index = 0; index < std::min(previous.size(), current.size()); ++index) {
        if (previous[index] != current[index]) ++displaced;
    }
    return displaced;
}

// The part of one key: its count when unchanged; else both counts and fingerprints when the members changed, or
// "REORDERED-ONLY" with both fingerprints and the count of displaced positions.
std::string describeSectionChange(const std::string& section, const SectionOrder& previous,
                                  const SectionOrder& current) {
    const auto& before = listOf(previous, section);
    const auto& after = listOf(current, section);
    if (before == after) return section + "=" + std::to_string(after.size()) + " unchanged";
    const std::string fingerprints =
        LayoutSolver::orderFingerprint(before) + std::string(kArrow) + LayoutSolver::orderFingerprint(after);
    // Compared as sets to tell a change of members from a change of order: A, B to A, C is the
    // former, with counts 2 and 2.
    if (std::set(before.begin(), before.end()) != std::set(after.begin(), after.end())) {
        return section + "=" + std::to_string(before.size()) + std::string(kArrow) + std::to_string(after.size()) +
               " " + fingerprints;
    }
    // Positions are counted, not moves: A, B, C to C, A, B reads "3/3 displaced" although one item
    // moved.
    return section + "=" + std::to_string(after.size()) + " REORDERED-ONLY " + fingerprints + " " +
           std::to_string(displacedPositions(before, after)) + "/" + std::to_string(after.size()) + " displaced";
}

}  // namespace

std::string describeSectionOrderChange(const SectionOrder& previous, const SectionOrder& current) {
    std::set<std::string> sections;
    for (const auto* order : {&previous, &current}) {
        for (const auto& entry : *order) sections.insert(entry.first);
    }
    std::string summary;
    for (const std::string& section : sections) {
        if (!summary.empty()) summary += ", ";
        summary += describeSectionChange(section, previous, current);
    }
    return summary;
}

}  // namespace vell
