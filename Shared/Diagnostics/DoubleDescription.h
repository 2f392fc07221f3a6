#pragma once

#include <string>

namespace vell {

// A real number as log lines write it: the shortest decimal form that reads back as the same value, with ".0"
// after a whole number ("24.0", "0.5", "1e+300"), as the platform's own description of a double has it.
std::string doubleDescription(double value);

}  // namespace vell
