#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vell {

// The owner an item's accessibility texts name: the first present candidate with a full stop that is neither one
// of the `hosts` (the applications that host other applications' item windows) nor this application's bundle
// identifier; none when no candidate is.
std::optional<std::string> nonHostBundleIdentifier(std::span<const std::optional<std::string>> candidates,
                                                   std::span<const std::string_view> hosts);

}  // namespace vell
