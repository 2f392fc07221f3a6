/*
 * Tests the choice of position for a rebuilt hidden divider. The input is the number of managed
 * items and the stored positions of the visible, hidden and always-hidden dividers, in that order;
 * the result is a repaired position, a seeded one, or nothing when the stored one stays. Positions
 * grow to the left, so a sound order is visible < hidden < always-hidden.
 */
#include "Vell/ItemManager/ControlItems/HiddenControlItemRepair.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using Position = std::optional<HiddenControlItemRebuildPosition>;

TEST(HiddenControlItemRebuildPositionTest, ThePositionComesFromTheNeighboursStoredOrder) {
    struct Case {
        std::string name;
        std::int64_t managedItems;
        ControlItemStoredPositions stored;
        Position expected;
        std::string wording;
    };
    const std::string keep = " and keeping its stored position (the bar holds managed items)";
    // The flag is false for a repaired position and true for the seeded one.
    const auto repaired = [](double value) { return Position{{value, false}}; };
    // Between two neighbours the repair takes the midpoint, (0 + 4) / 2 = 2 or (3 + 4) / 2 = 3.5.
    // With one neighbour it steps one away from it: 5 + 1 = 6 or 7 - 1 = 6. Neighbours that are
    // themselves out of order, 5 and 4, leave no place between them, so the stored position stays.
    const std::vector<Case> cases = {
        {"consistent", 3, {0, 1, 2}, std::nullopt, keep},
        {"at the visible one, between", 3, {0, 0, 4}, repaired(2),
         " at a repaired position (2.0); the stored one ordered H_ctrl outside its neighbours"},
        {"right of the visible one, no always-hidden one", 3, {5, 3, std::nullopt}, repaired(6), ""},
        {"left of the always-hidden one, no visible one", 3, {std::nullopt, 9, 7}, repaired(6), ""},
        {"left of the always-hidden one, between", 3, {2, 5, 4}, repaired(3), ""},
        {"between, not whole", 3, {3, 1, 4}, repaired(3.5),
         " at a repaired position (3.5); the stored one ordered H_ctrl outside its neighbours"},
        {"the always-hidden one not left of the visible one", 3, {5, 5, 4}, std::nullopt, keep},
        {"no stored hidden position", 3, {0, std::nullopt, 2}, std::nullopt, keep},
        {"an empty bar seeds whatever is stored", 0, {5, 5, 4}, Position{{1.0, true}},
         " at its seeded position (1.0)"},
        {"an empty bar without stored positions", 0, {}, Position{{1.0, true}}, " at its seeded position (1.0)"},
    };
    for (const Case& c : cases) {
        const Position position = hiddenControlItemRebuildPosition(c.managedItems, c.stored);
        EXPECT_EQ(position, c.expected) << c.name;
        // An empty wording means the row checks the position only.
        if (!c.wording.empty()) {
            EXPECT_EQ(rebuildPositionWording(position), c.wording) << c.name;
        }
    }
}

}  // namespace
}  // namespace vell::test
