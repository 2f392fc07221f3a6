#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// The team identifier embedded in an executable file (its team note). Absent when the file is no ELF executable
// of this machine's kind, carries no team note, carries more than one, or its note holds no well-formed
// identifier.
std::optional<std::string> teamIdentifierOfExecutable(int fd);
std::optional<std::string> teamIdentifierOfExecutable(const std::filesystem::path& executable);

// The identifier a team note's description holds: the text before the first zero byte, when that text is
// non-empty, shorter than the field and made of upper-case letters and digits only.
std::optional<std::string> teamIdentifierFromNoteDescription(std::string_view description);

}  // namespace vell
