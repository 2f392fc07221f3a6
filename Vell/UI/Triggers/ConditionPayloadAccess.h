#pragma once

#include "Vell/Automation/TriggerCondition.h"

#include <utility>
#include <variant>

namespace vell {

// How a condition's value controls read and write the one case they edit. A control reads its field from that
// case and a fixed default from any other; it writes by building that same case with its field changed and the
// rest of the payload kept, and a condition of any other case stays as it is, so a late write never changes a
// condition's kind.

// The field of the condition's `Payload`; `fallback` while it holds another case.
template <class Payload, class Field>
Field payloadField(const TriggerCondition& condition, Field Payload::*field, Field fallback = {}) {
    const auto* stored = std::get_if<Payload>(&condition.payload);
    return stored ? stored->*field : std::move(fallback);
}

// The condition with its `Payload` changed by `change`; as it is while it holds another case.
template <class Payload, class Change>
TriggerCondition changingPayload(const TriggerCondition& condition, Change&& change) {
    const auto* stored = std::get_if<Payload>(&condition.payload);
    if (!stored) return condition;
    Payload changed = *stored;
    std::forward<Change>(change)(changed);
    return {std::move(changed)};
}

}  // namespace vell
