// Compiled into the library with the build's team identifier, and into any executable that embeds another one;
// an executable with a note of its own never pulls this object out of the library.
#include "Platform/Security/TeamIdentifierNote.h"

#ifndef VELL_TEAM_IDENTIFIER
#error "VELL_TEAM_IDENTIFIER must be defined by the build (empty for an ad-hoc build)"
#endif

static_assert(sizeof(VELL_TEAM_IDENTIFIER) <= vell::kTeamIdentifierCapacity, "team identifier too long for its note");
static_assert(vell::kTeamIdentifierNoteOwner == "Vell");

namespace vell {

// A section whose name begins with ".note" becomes a note of the executable; `used` keeps it although the
// program itself may never read it.
[[gnu::used, gnu::section(".note.vell.team")]] alignas(4) const TeamIdentifierNote kEmbeddedTeamIdentifierNote{
    sizeof("Vell"), kTeamIdentifierCapacity, kTeamIdentifierNoteType, "Vell", VELL_TEAM_IDENTIFIER};

}  // namespace vell
