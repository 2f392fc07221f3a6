#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The binary property-list format ("bplist00"), read and written here rather than by a library, so that every
// value a file can hold comes back exactly and no file, however made, can stop the reader:
//   "bplist00", the objects, a table of their offsets, and a 32-byte trailer (the widths of an offset and of an
//   object reference, the number of objects, the root object and where the offset table starts).
// An object begins with a marker: its kind in the high four bits and, for texts, data and collections, its length
// in the low four (15: an integer object with the length follows).

namespace vell::bplist {

inline constexpr std::string_view kHeader = "bplist00";
inline constexpr std::size_t kTrailerSize = 32;
// How deep a file may nest, far beyond any settings.
inline constexpr std::size_t kMaximumDepth = 256;

enum Marker : std::uint8_t {
    kFalse = 0x08,
    kTrue = 0x09,
    kInteger = 0x10,
    kReal = 0x20,
    kDate = 0x33,
    kData = 0x40,
    kAsciiString = 0x50,
    kUtf16String = 0x60,
    kArray = 0xa0,
    kDictionary = 0xd0,
};

// Throws std::invalid_argument naming the key of a value the format cannot carry: text that is not UTF-8.
std::string write(const PlistValue& root);

// None for bytes that are no binary property list, or hold what settings never do (archiver references, sets,
// a null), an integer outside -2^63 to 2^64 - 1, a date beyond the range of PlistDate, nesting deeper than
// kMaximumDepth, or more objects than the file could honestly share. Text is always valid UTF-8 afterwards: a
// character a text cannot hold becomes U+FFFD.
std::optional<PlistValue> read(std::string_view bytes);

// The settings of a domain's file, whose root is a dictionary.
struct DomainRead {
    PlistDictionary values;
    // The root's keys whose values nest deeper than kMaximumDepth, left out so that the rest still reads.
    std::vector<std::string> keysTooDeep;
};

// As read, for a file whose root must be a dictionary; only a root entry that nests too deep is left out rather
// than failing the whole file.
std::optional<DomainRead> readDomain(std::string_view bytes);

}  // namespace vell::bplist
