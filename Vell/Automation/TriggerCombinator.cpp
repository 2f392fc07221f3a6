/*
 * Converts a trigger combinator to its stored text and back.
 */
#include "Vell/Automation/TriggerCombinator.h"

#include "Vell/Foundation/RawValueCase.h"

namespace vell {

namespace {
// Indexed by the enum's value, so the order must match: noneOf is 2, hence "none".
constexpr std::array<std::string_view, 3> kTriggerCombinatorRawValues = {"all", "any", "none"};
}

std::string_view rawValue(TriggerCombinator combinator) {
    return kTriggerCombinatorRawValues[static_cast<std::size_t>(combinator)];
}

std::optional<TriggerCombinator> triggerCombinator(std::string_view text) {
    return caseWithRawText(kAllTriggerCombinators, text);
}

}  // namespace vell
