#pragma once

#include "Platform/WindowServer/CGError.h"

#include <string>

namespace vell {

// The text that ends every failure message of the window-server wrappers: the code in decimal and the name
// of the error (": unknown" for a code without one), as in "1001: illegalArgument".
std::string description(CGError error);

}  // namespace vell
