#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vell {

// Typed views of a stored value under the read-if-present rule: a value of another kind answers absent, so a
// setting written with the wrong type falls back to its default instead of being misread. Numbers are the one
// exception, and only where nothing is lost:
//   - a bool from an integer or real that is exactly 0 or 1;
//   - an integer from a real with no fractional part that fits in 64 bits (an integer of 2^63 or more has no
//     std::int64_t form and answers absent);
//   - a real from an integer that a double holds exactly.
// A bool is not a number, and a string never converts to one.
std::optional<bool> asBool(const PlistValue& value);
std::optional<std::int64_t> asInteger(const PlistValue& value);
std::optional<double> asReal(const PlistValue& value);
std::optional<std::string> asString(const PlistValue& value);
std::optional<PlistData> asData(const PlistValue& value);
std::optional<PlistDate> asDate(const PlistValue& value);
std::optional<PlistArray> asArray(const PlistValue& value);
std::optional<PlistDictionary> asDictionary(const PlistValue& value);

}  // namespace vell
