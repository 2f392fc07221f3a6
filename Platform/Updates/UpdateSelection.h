#pragma once

#include "Platform/Updates/UpdateItem.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// Orders two versions by their parts between dots and dashes, each compared as a number when both are digits
// and as text otherwise; a version that runs out of parts first is older ("1.2" < "1.2.1"). Answers -1, 0 or 1.
int compareVersions(std::string_view left, std::string_view right);

// The newest release that is newer than `currentVersion`, is on the default channel or one of `allowedChannels`,
// and runs on `systemVersion`; none when no release fits.
std::optional<UpdateItem> bestUpdate(const std::vector<UpdateItem>& items, std::string_view currentVersion,
                                     const std::set<std::string>& allowedChannels, std::string_view systemVersion);

}  // namespace vell
