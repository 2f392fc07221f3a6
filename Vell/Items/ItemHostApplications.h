#pragma once

#include "Platform/Workspace/RunningApplication.h"

#include <array>
#include <string_view>
#include <vector>

namespace vell {

class Workspace;

// The applications that host other applications' generic status-item windows: the ones searched for an item's
// accessibility identity, and names that are never an item's owner.
inline constexpr std::array<std::string_view, 2> kItemHostBundleIdentifiers = {"com.apple.controlcenter",
                                                                               "com.apple.systemuiserver"};

// Every running application with one of the host bundle identifiers, in their order.
std::vector<RunningApplication> runningItemHostApplications(Workspace& workspace);

}  // namespace vell
