#pragma once

#include "Vell/Profiles/FocusFilter/ProfileEntity.h"

#include <string>
#include <vector>

namespace vell {

// The profiles the Focus settings offer for the filter, read from the manifest file anew at every query and never
// through the profile manager: a manifest that is missing, unreadable or does not read whole offers none.
struct ProfileEntityQuery {
    // Every profile, in manifest order; an id listed twice gives two entities.
    static std::vector<ProfileEntity> suggestedEntities();
    // The entities whose id equals one of `identifiers` (exactly, case and all), in manifest order, each once.
    static std::vector<ProfileEntity> entities(const std::vector<std::string>& identifiers);
    // What both answer from.
    static std::vector<ProfileEntity> loadEntities();
};

}  // namespace vell
