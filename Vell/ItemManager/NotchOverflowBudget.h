#pragma once

#include <string>

namespace vell {

// The room right of the notch as one measurement saw it: where it ends on the right, the width left in it for
// the visible section's movable items (zero or negative when none is left), and the measurement as one line of
// text for the logs.
struct NotchOverflowBudget {
    std::string summary;
    double availableWidth = 0;
    double rightBoundary = 0;

    bool operator==(const NotchOverflowBudget&) const = default;
};

}  // namespace vell
