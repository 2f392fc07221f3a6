#pragma once

#include <string_view>

namespace vell {

// When a hook runs: before the profile is applied, or after.
enum class HookPhase { pre, post };

constexpr std::string_view rawValue(HookPhase phase) { return phase == HookPhase::pre ? "pre" : "post"; }

}  // namespace vell
