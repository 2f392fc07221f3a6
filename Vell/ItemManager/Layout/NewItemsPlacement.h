#pragma once

#include <optional>
#include <string>

namespace vell {

// Where items that appear for the first time go: a section, and beside which item of it. The section key is
// kept as given; a text that names no section stands for the hidden section.
struct NewItemsPlacement {
    enum class Relation { leftOfAnchor, rightOfAnchor, sectionDefault };

    std::string sectionKey = "hidden";
    std::optional<std::string> anchorIdentifier;
    Relation relation = Relation::sectionDefault;

    bool operator==(const NewItemsPlacement&) const = default;
};

}  // namespace vell
