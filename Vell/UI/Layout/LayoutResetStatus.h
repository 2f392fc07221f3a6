#pragma once

#include "Vell/ItemManager/Layout/LayoutResetTarget.h"

#include <string>
#include <variant>

namespace vell {

// How the last layout reset ended: every movable item reached the target; it finished with some items left
// where they were (never none); or it threw, with the error's description.
struct LayoutResetSucceeded {
    LayoutResetTarget target;
    bool operator==(const LayoutResetSucceeded&) const = default;
};
struct LayoutResetPartlyFailed {
    int unmovedItems;
    bool operator==(const LayoutResetPartlyFailed&) const = default;
};
struct LayoutResetFailed {
    std::string description;
    bool operator==(const LayoutResetFailed&) const = default;
};
using LayoutResetStatus = std::variant<LayoutResetSucceeded, LayoutResetPartlyFailed, LayoutResetFailed>;

// The status line's text in the current language, shown as it is.
std::string message(const LayoutResetStatus& status);
// Whether the line reads as a warning: items left behind or a reset that threw.
bool isWarning(const LayoutResetStatus& status);

}  // namespace vell
