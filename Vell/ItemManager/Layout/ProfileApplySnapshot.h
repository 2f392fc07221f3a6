#pragma once

#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"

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
    std::optional<ProfileLayoutSpec> profileLayout;
    std::set<std::string> profileItemIdentifiers;
    // Whether the armed apply's commit wrote its pinned identifiers while it withheld the section order: a
    // rollback then writes the restored ones, so that the store never pairs one profile's pinned applications
    // with another's order.
    bool pinnedIdentifiersWritten = false;
};

}  // namespace vell
