#pragma once

#include "Simulator/Protocol/Reply.h"

namespace vell {

// A reply's authorization status as the enum of its framework, whose values the protocol carries; a failing
// reply, or one of no known value, is not determined.
template <class Status>
Status authorizationStatusIn(const sim::Reply& reply) {
    if (!reply.ok() || !reply.result.is_number_integer()) return Status::notDetermined;
    const int value = reply.result.get<int>();
    return value >= 0 && value <= static_cast<int>(Status::authorized) ? static_cast<Status>(value) : Status::notDetermined;
}

}  // namespace vell
