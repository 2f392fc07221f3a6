#pragma once

#include "Simulator/Protocol/ItemImage.h"

#include <optional>
#include <string>

namespace vell::sim {

// The length that makes an item as wide as its button's content.
inline constexpr double kVariableStatusItemLength = -1;

struct StatusButton {
    std::string title;
    std::optional<ItemImage> image;
    bool enabled = true;
    bool appearsDisabled = false;
    double alpha = 1;
    bool highlighted = false;
    std::string toolTip;
    bool operator==(const StatusButton&) const = default;
};

}  // namespace vell::sim
