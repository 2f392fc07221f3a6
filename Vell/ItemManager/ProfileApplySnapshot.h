#pragma once

#include "Vell/ItemManager/ProfileLayout.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace vell {

// The item manager's layout state before a profile apply, kept to roll the apply back.
struct ProfileApplySnapshot {
    std::int64_t token = 0;
    std::set<std::string> pinnedHidden;
    std::set<std::string> pinnedAlwaysHidden;
    SectionOrder sectionOrder;
    std::optional<ProfileLayout> profileLayout;
    std::set<std::string> profileItemIdentifiers;
};

}  // namespace vell
