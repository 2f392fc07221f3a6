#include "Platform/Security/TeamIdentifier.h"

#include "Platform/Security/ExecutableTeamIdentifier.h"
#include "Platform/Security/TeamIdentifierNote.h"

#include <mutex>

namespace vell {

const std::optional<std::string>& teamIdentifier() {
    static std::once_flag once;
    static std::optional<std::string> value;
    // Our own note, read in memory: the same bytes a peer reads from our file.
    std::call_once(once, [] {
        const auto& note = kEmbeddedTeamIdentifierNote;
        value = teamIdentifierFromNoteDescription({note.identifier, sizeof note.identifier});
    });
    return value;
}

}  // namespace vell
