#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <string>

namespace vell {

// A value as `defaults read` prints it: a bool as 1 or 0, an integer in digits, a real in its shortest form, a
// string and a date ("2024-05-01 09:30:00 +0000") as they are, data as <0a0b0c0d 0e>, and arrays and
// dictionaries in the old-style property-list form, nested four spaces a level, with strings and keys quoted
// unless they are made of letters and digits only.
std::string formatForDefaultsRead(const PlistValue& value);

}  // namespace vell
