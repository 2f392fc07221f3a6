#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vell {

// How a trigger's conditions combine: all must hold, any may, or none may. Stored as its raw text, "none" for
// `noneOf`.
enum class TriggerCombinator { all, any, noneOf };

inline constexpr std::array<TriggerCombinator, 3> kAllTriggerCombinators = {
    TriggerCombinator::all, TriggerCombinator::any, TriggerCombinator::noneOf};

std::string_view rawValue(TriggerCombinator combinator);
// The combinator whose raw text is exactly `text`; none for any other ("noneOf" included).
std::optional<TriggerCombinator> triggerCombinator(std::string_view text);

}  // namespace vell
