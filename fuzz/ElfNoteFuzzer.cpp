// A peer's executable file as the services' peer check reads it for its team note: any bytes give every note they
// hold within bounds, or none, without reading past the file or without end; the team read is the one note's
// well-formed identifier, or none when there is not exactly one note.
#include "Platform/Files/OwnedFd.h"
#include "Platform/Security/ElfNotes.h"
#include "Platform/Security/ExecutableTeamIdentifier.h"
#include "Platform/Security/TeamIdentifierNote.h"
#include "fuzz/Support/FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A file in memory: read through its descriptor, as the check reads the peer's.
    const OwnedFd file(::memfd_create("elf-note-fuzz", MFD_CLOEXEC));
    fuzz::require(static_cast<bool>(file), "a file to read");
    for (std::size_t written = 0; written < size;) {
        const auto count = ::write(file.get(), data + written, size - written);
        fuzz::require(count > 0, "the input is written");
        written += static_cast<std::size_t>(count);
    }
    const auto notes = elfNoteDescriptions(file.get(), kTeamIdentifierNoteOwner, kTeamIdentifierNoteType);
    for (const std::string& note : notes) fuzz::require(note.size() <= size, "a note lies within the file");
    const std::optional<std::string> team = teamIdentifierOfExecutable(file.get());
    fuzz::require(team == (notes.size() == 1 ? teamIdentifierFromNoteDescription(notes.front()) : std::nullopt),
                  "the team is the one note's");
    if (team) {
        fuzz::require(!team->empty() && team->size() < kTeamIdentifierCapacity &&
                          std::all_of(team->begin(), team->end(),
                                      [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }),
                      "a team is upper-case letters and digits");
    }
    return 0;
}
