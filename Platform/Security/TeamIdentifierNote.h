#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vell {

// The team identifier travels inside each executable as an ELF note, so that a peer check reads it from the
// peer's own file instead of taking the peer's word for it. The note's owner is "Vell", its type spells "TEAM",
// and its description is a fixed-size field holding the identifier followed by zero bytes (only zero bytes in an
// ad-hoc build).
inline constexpr std::string_view kTeamIdentifierNoteOwner = "Vell";
inline constexpr std::uint32_t kTeamIdentifierNoteType = 0x4d414554;  // "TEAM" as little-endian bytes
inline constexpr std::size_t kTeamIdentifierCapacity = 32;

struct TeamIdentifierNote {
    std::uint32_t ownerSize;
    std::uint32_t descriptionSize;
    std::uint32_t type;
    char owner[8];  // the owner and its terminating zero, padded to the 4-byte note alignment
    char identifier[kTeamIdentifierCapacity];
};

// The note linked into this executable: the build's value, or the one a target embeds for itself
// (vell_embed_team_identifier in CMake).
extern const TeamIdentifierNote kEmbeddedTeamIdentifierNote;

}  // namespace vell
