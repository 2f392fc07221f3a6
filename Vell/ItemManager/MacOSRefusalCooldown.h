#pragma once

#include "Platform/Concurrency/Clock.h"

#include <chrono>
#include <string>
#include <utility>

namespace vell {

// Whether the system's refusal to move an item (identifier, when it refused) lies less than 600 s back; the
// section order leaves such items out until then.
inline bool isWithinMacOSRefusalCooldown(const std::pair<const std::string, ContinuousInstant>& refusal) {
    return ContinuousClock::now() - refusal.second < std::chrono::seconds(600);
}

}  // namespace vell
