#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The descriptions of every note with this owner and type in the note segments of an ELF file of this machine's
// kind (64-bit, little-endian). Empty when there is none, or when the file is no such ELF file; a header that
// points outside the file or past a sane size ends the search instead of being followed.
std::vector<std::string> elfNoteDescriptions(int fd, std::string_view owner, std::uint32_t type);

}  // namespace vell
