#pragma once

#include <optional>
#include <string>

namespace vell {

// One view of a section bar of the layout editor, as the new-items placement reads it: an item's view, known by
// the item's tag identifier, or the new-items badge.
struct LayoutBarArrangedView {
    static LayoutBarArrangedView item(std::string identifier) { return {std::move(identifier)}; }
    static LayoutBarArrangedView newItemsBadge() { return {std::nullopt}; }

    bool isNewItemsBadge() const { return !itemIdentifier; }

    std::optional<std::string> itemIdentifier;
};

}  // namespace vell
