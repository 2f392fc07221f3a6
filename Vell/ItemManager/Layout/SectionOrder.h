#pragma once

#include <map>
#include <string>
#include <vector>

namespace vell {

// Section key ("visible", "hidden", "alwaysHidden") to the identifiers of that section's items, left to right.
using SectionOrder = std::map<std::string, std::vector<std::string>>;

}  // namespace vell
