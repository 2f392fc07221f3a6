#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace vell {

// The file boundary: property lists as bytes. Nothing outside this file sees libplist.

// A binary property list ("bplist00"), the format macOS writes preferences in. Dates keep whole microseconds
// and strings end at their first NUL character. Throws std::out_of_range for a date the file format library
// cannot carry (before 1933 or after 2069).
std::string encodeBinaryPlist(const PlistValue& value);

// Reads a binary or XML property list. Answers nullopt when the bytes are not one, or hold a kind that
// preferences never contain (such as archiver UIDs).
std::optional<PlistValue> decodePlist(std::string_view bytes);

}  // namespace vell
