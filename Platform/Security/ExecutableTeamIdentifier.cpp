/*
 * Extracts a team identifier from an executable's ELF note. The path overload opens the file and
 * hands the descriptor to the other, which gathers the matching descriptions and passes a sole one
 * to the text check. A failure at any step gives an empty optional, so callers cannot tell an
 * unopenable file from a malformed note.
 */
#include "Platform/Security/ExecutableTeamIdentifier.h"

#include "Platform/Security/ElfNotes.h"
#include "Platform/Files/OwnedFd.h"
#include "Platform/Security/TeamIdentifierNote.h"

#include <fcntl.h>

#include <algorithm>

namespace vell {

std::optional<std::string> teamIdentifierFromNoteDescription(std::string_view description) {
    const auto terminator = description.find('\0');
    // With a capacity of 32, a zero byte at index 31 is accepted and one at 32 is not, so the text
    // has 1 to 31 characters.
    if (terminator == std::string_view::npos || terminator == 0 || terminator >= kTeamIdentifierCapacity) {
        return std::nullopt;
    }
    const auto text = description.substr(0, terminator);
    const bool wellFormed =
        std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
    if (!wellFormed) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> teamIdentifierOfExecutable(int fd) {
    const auto descriptions = elfNoteDescriptions(fd, kTeamIdentifierNoteOwner, kTeamIdentifierNoteType);
    // The build writes exactly one; a file with several was put together by other hands, so trust none.
    if (descriptions.size() != 1) return std::nullopt;
    return teamIdentifierFromNoteDescription(descriptions.front());
}

std::optional<std::string> teamIdentifierOfExecutable(const std::filesystem::path& executable) {
    const OwnedFd file(::open(executable.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    return teamIdentifierOfExecutable(file.get());
}

}  // namespace vell
