#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The names joined as the locale writes a list of things ("A, B, and C" in en_US); the process's own locale by
// default. The names as they are, comma-joined, where the locale offers no list style.
std::string joinedAsLocaleList(const std::vector<std::string>& names, std::string_view localeID = {});

// The names joined by ", " whatever the locale, as texts that list names plainly do.
std::string joinedWithCommas(const std::vector<std::string>& names);

}  // namespace vell
