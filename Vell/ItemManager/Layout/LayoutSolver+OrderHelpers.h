#pragma once

#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vell::LayoutSolver {

// The uid the hidden divider goes beside, and on which side of it.
struct DividerAnchor {
    enum class Side { left, right };

    std::string uid;
    Side side;

    bool operator==(const DividerAnchor&) const = default;
};

// The first live uid of `hidden`, else the last live uid of `visible`, else none.
std::optional<std::string> firstLiveBoundaryAnchor(const std::vector<std::string>& hidden,
                                                   const std::vector<std::string>& visible, const UIDSet& live);
// The boundary anchor with its side: right of the first live hidden uid, left of the last live visible one; none
// when there is none or it is one of `controls`, also when a later uid would do.
std::optional<DividerAnchor> hiddenDividerAnchor(const std::vector<std::string>& hidden,
                                                 const std::vector<std::string>& visible, const UIDSet& live,
                                                 const UIDSet& controls);
// The members in the list's order (or reversed when not `forward`), then those the list lacks, sorted ascending.
std::vector<std::string> orderedTargets(const std::vector<std::string>& list, const UIDSet& members, bool forward);

// `identifiers` with every key of `map` whose value begins with `valuePrefix`.
std::set<std::string> addingIdentifiers(std::set<std::string> identifiers, const std::map<std::string, std::string>& map,
                                        std::string_view valuePrefix);
// `list` with each saved uid that is absent put back beside its saved neighbours: before the first later saved
// uid the list holds, else after the nearest earlier one, else at the end; an insertion counts for the next ones.
// A saved uid is absent when the list lacks it, `present` lacks it and neither it nor its form without an
// instance suffix is among `presentIdentifiers`.
std::vector<std::string> mergingAbsentSavedUIDs(std::vector<std::string> list, const std::vector<std::string>& saved,
                                                const std::unordered_set<std::string>& present,
                                                const std::unordered_set<std::string>& presentIdentifiers);

// Whether an enumeration's (namespace, title) pairs read titles as their owners' bundle identifiers: one of the
// application's own items so titled, or at least half of four or more pairs (compared canonically).
bool titlesLookLikeOwners(std::span<const std::pair<std::string, std::string>> namespaceTitlePairs);

// Eight lower-case hexadecimal digits standing for an ordered list of identifiers in log lines: the low 32 bits of
// 64-bit FNV-1a over each identifier's UTF-8 bytes followed by 0x1F.
std::string orderFingerprint(const std::vector<std::string>& identifiers);

}  // namespace vell::LayoutSolver
