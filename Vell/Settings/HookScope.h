#pragma once

#include <string_view>

namespace vell {

// Which hooks run: the global ones, at every profile change, or a profile's own.
enum class HookScope { global, profile };

constexpr std::string_view rawValue(HookScope scope) { return scope == HookScope::global ? "global" : "profile"; }

}  // namespace vell
