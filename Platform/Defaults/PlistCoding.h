#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vell {

// The file boundary: property lists as bytes. Nothing outside this file sees libplist.

// A binary property list ("bplist00"), the format macOS writes preferences in. Every date and integer a value
// holds is kept (dates as seconds since 2001 in a double: to the microsecond within centuries of 2001, to the
// second for years 1 to 9999). Throws std::invalid_argument, naming the key, for text or a key that is not UTF-8.
std::string encodeBinaryPlist(const PlistValue& value);

// Reads a binary or XML property list. Answers nullopt when the bytes are not one, or hold what preferences never
// contain (see bplist::read in BinaryPlist.h), nesting deeper than bplist::kMaximumDepth among it; never stops the
// process, whatever the bytes. libplist reads XML and ends a string at an embedded NUL character there; a binary
// file keeps it.
std::optional<PlistValue> decodePlist(std::string_view bytes);

// The settings of a domain's file, in either format: the root must be a dictionary.
struct DecodedDomain {
    PlistDictionary values;
    // The root's keys whose values nest deeper than bplist::kMaximumDepth: each is left out alone, so that the rest
    // of the domain still reads.
    std::vector<std::string> keysTooDeep;
};

enum class DomainDecodingError {
    notADomain,  // no property list with a dictionary at its root and every value in range
    nestsTooDeep,  // nests deeper than any reader here goes, where no entry can be left out alone
};

std::variant<DecodedDomain, DomainDecodingError> decodeDomain(std::string_view bytes);

}  // namespace vell
