#pragma once

#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Items/MenuBarItem.h"

#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>

namespace vell {

// The base forms and the tag identifiers of `items`, which trigger identifiers are matched against.
std::pair<std::unordered_set<std::string>, std::set<std::string>> triggerBasesAndIdentifiers(
    std::span<const MenuBarItem> items);
// The members of `identifiers` that stand for `identifier`: itself when a member; else the one member of its
// base form (`baseIdentifiers`, a non-negative instance suffix cut) while exactly one member has that base and,
// unless `itemIdentifiers` is empty, exactly one current item has it; else none.
std::set<std::string> triggerMatches(const std::string& identifier, const std::set<std::string>& identifiers,
                                     const std::unordered_set<std::string>& baseIdentifiers,
                                     const std::set<std::string>& itemIdentifiers);
// `order` without the identifiers that match a `controlled` one, every key kept; unchanged when nothing is
// controlled.
SectionOrder savedOrderRespectingTriggers(const SectionOrder& order, const std::set<std::string>& controlled,
                                          const std::unordered_set<std::string>& baseIdentifiers,
                                          const std::set<std::string>& itemIdentifiers);

}  // namespace vell
