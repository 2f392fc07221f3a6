/*
 * Answers the Focus settings' requests for profiles by turning the store's manifest records into
 * entities, loaded again for each request.
 */
#include "Vell/Profiles/FocusFilter/ProfileEntityQuery.h"

#include "Vell/Profiles/FocusFilter/VellFocusModeStore.h"

#include <algorithm>

namespace vell {

std::vector<ProfileEntity> ProfileEntityQuery::suggestedEntities() { return loadEntities(); }

// Results follow manifest order, not request order: asking for B, A when the manifest lists A, B
// returns A, B. Unknown identifiers are dropped, and of records sharing an identifier the first
// wins.
std::vector<ProfileEntity> ProfileEntityQuery::entities(const std::vector<std::string>& identifiers) {
    std::vector<ProfileEntity> found;
    for (ProfileEntity& entity : loadEntities()) {
        const bool asked = std::ranges::find(identifiers, entity.id) != identifiers.end();
        const bool alreadyFound = std::ranges::find(found, entity.id, &ProfileEntity::id) != found.end();
        if (asked && !alreadyFound) found.push_back(std::move(entity));
    }
    return found;
}

std::vector<ProfileEntity> ProfileEntityQuery::loadEntities() {
    std::vector<ProfileEntity> entities;
    for (const ProfileMetadata& record : VellFocusModeStore::manifestRecords(VellFocusModeStore::manifestURL())) {
        entities.push_back({record.id.string(), record.name});
    }
    return entities;
}

}  // namespace vell
