#pragma once

#include <string>

namespace vell {

// A flag as log lines write it: "true" or "false".
inline std::string boolDescription(bool value) { return value ? "true" : "false"; }

}  // namespace vell
