#include "Platform/Security/TeamIdentifier.h"

#include "Platform/Security/ExecutableTeamIdentifier.h"
#include "Platform/Security/TeamIdentifierNote.h"

namespace vell {

const std::optional<std::string>& teamIdentifier() {
    // Our own note, read in memory: the same bytes a peer reads from our file.
    static const std::optional<std::string> value = teamIdentifierFromNoteDescription(
        {kEmbeddedTeamIdentifierNote.identifier, sizeof kEmbeddedTeamIdentifierNote.identifier});
    return value;
}

}  // namespace vell
