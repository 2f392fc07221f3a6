#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vell {

// One target of a trigger: the item's tag identifier, its name for texts, and the identifier without instance
// index when known.
struct TriggerTargetItem {
    std::string identifier;
    std::string displayName;
    std::optional<std::string> baseIdentifier;

    bool operator==(const TriggerTargetItem&) const = default;
};

}  // namespace vell

template <>
struct std::hash<vell::TriggerTargetItem> {
    std::size_t operator()(const vell::TriggerTargetItem& item) const noexcept;
};
