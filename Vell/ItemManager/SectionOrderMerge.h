#pragma once

#include "Vell/ItemManager/PendingReturnDestinations.h"
#include "Vell/ItemManager/SectionOrder.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vell {

// The identifiers of items shown elsewhere for a while or waiting for their application to relaunch: every key
// of the return destinations, and every pending relocation whose value begins with `waitPrefix`.
std::set<std::string> identifiersAwaitingReturn(const PendingReturnDestinations& returnDestinations,
                                                const std::map<std::string, std::string>& pendingRelocations,
                                                std::string_view waitPrefix);

// The live identifiers of one section with every saved entry that belongs to no live item put back beside its
// saved neighbours: before the first later saved entry already present, else after the nearest earlier one,
// else at the end. A saved entry that is present, a recorded base, a recorded identifier or a non-negative
// instance of one belongs to a live item, whose live position wins.
std::vector<std::string> mergeRetainedEntries(const std::vector<std::string>& live,
                                              const std::vector<std::string>& saved,
                                              const std::set<std::string>& recordedIdentifiers,
                                              const std::set<std::string>& recordedBases);

// `order` without the entries of items a trigger controls, matched by identifier or by the live base form
// (text before a non-negative instance suffix) a trigger identifier names; unchanged when nothing is controlled.
SectionOrder savedOrderRespectingTriggers(const SectionOrder& order, const std::set<std::string>& triggerIdentifiers,
                                          const std::unordered_set<std::string>& liveBaseIdentifiers,
                                          const std::set<std::string>& liveIdentifiers);

// The live base form a trigger identifier names: itself when live, else its stem before a non-negative
// instance suffix when that is live.
std::optional<std::string> liveBaseOf(std::string_view identifier,
                                      const std::unordered_set<std::string>& liveBaseIdentifiers);

}  // namespace vell
