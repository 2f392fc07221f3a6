#pragma once

#include "Vell/ItemManager/SectionOrder.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vell {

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
