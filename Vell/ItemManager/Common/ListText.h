#pragma once

#include <string>
#include <vector>

namespace vell {

// Texts as a log line lists them: ["a", "b"].
std::string quotedList(const std::vector<std::string>& texts);

}  // namespace vell
