/*
 * Checks the plan for making the visible items fit beside the notch, as pure data without a bar.
 * The flat order lists the visible section first, then the hidden and the always-hidden one, with
 * the dividers between them and the items of a section from left to right. Given widths and the
 * available room, the plan names the uids to eject, puts them at the right end of the hidden
 * section and marks them "hidden" in the section map.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+NotchEjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using LayoutSolver::NotchEjectionPlan;
using NotchOrder = std::vector<std::string>;

const LayoutSolver::ControlIdentifiers kNotchControls{"icon", "H", "AH"};
const std::unordered_map<std::string, double> kNotchWidths = {
    {"icon", 30}, {"p1", 20}, {"p2", 20}, {"o1", 20}, {"o2", 20}, {"h1", 20}, {"a1", 20}};
// The visible part is 20 + 20 + 20 + 20 + 30 = 110 wide, icon included.
const NotchOrder kNotchOrder = {"p1", "p2", "o1", "o2", "icon", "H", "h1", "AH", "a1"};

TEST(NotchEjectionPlanTest, EjectsWhatDoesNotFitIntoTheRightEndOfTheHiddenSection) {
    struct Case {
        std::string name;
        NotchOrder flatOrder;
        LayoutSolver::ControlIdentifiers controls;
        double available;
        NotchOrder ejected;
        NotchOrder newOrder;
    };
    // At 70, o1, o2 and the icon fill the room, so p1 and p2 go. At 55 those three are too wide:
    // both preferred uids go, and from the right the icon and o2 make 50, so o1 goes too. At 90,
    // 20 are left for one preferred uid, and p2 stays. In the row with the appended divider the
    // icon's 30 counts although the order lacks it: with o1 it fills 50, so p1 goes.
    const std::vector<Case> cases = {
        {"the rest fits exactly, so only preferred uids go", kNotchOrder, kNotchControls, 70, {"p1", "p2"},
         {"o1", "o2", "icon", "H", "h1", "p1", "p2", "AH", "a1"}},
        {"too wide: every preferred uid and the others left of the run that fits", kNotchOrder, kNotchControls, 55,
         {"p1", "p2", "o1"}, {"o2", "icon", "H", "h1", "p1", "p2", "o1", "AH", "a1"}},
        {"room for one preferred uid keeps the rightmost", kNotchOrder, kNotchControls, 90, {"p1"},
         {"p2", "o1", "o2", "icon", "H", "h1", "p1", "AH", "a1"}},
        {"everything fits", kNotchOrder, kNotchControls, 110, {}, kNotchOrder},
        {"no dividers: all visible, the hidden divider put after the kept uids", {"p1", "o1", "o2"},
         {std::nullopt, "H", std::nullopt}, 40, {"p1"}, {"o1", "o2", "H", "p1"}},
        {"an always-hidden divider missing from the order is appended", {"p1", "o1", "H", "h1"}, kNotchControls, 50,
         {"p1"}, {"o1", "H", "h1", "p1", "AH"}},
        {"an always-hidden divider before the hidden one changes nothing", {"p1", "o1", "AH", "H", "h1"},
         kNotchControls, 40, {}, {"p1", "o1", "AH", "H", "h1"}},
        {"an always-hidden divider without the hidden one changes nothing", {"p1", "o1", "AH", "a1"}, kNotchControls,
         40, {}, {"p1", "o1", "AH", "a1"}},
    };
    const NotchOrder preferred = {"p1", "p2"};
    for (const Case& test : cases) {
        const NotchEjectionPlan plan =
            LayoutSolver::planNotchEjection(test.flatOrder, preferred, test.controls, {{"o1", "visible"}}, kNotchWidths,
                                            test.available);
        EXPECT_EQ(plan.ejected, test.ejected) << test.name;
        EXPECT_EQ(plan.flatOrder, test.newOrder) << test.name;
        LayoutSolver::SectionByUID map{{"o1", "visible"}};
        if (!plan.ejected.empty()) {
            for (const std::string& uid : test.ejected) map[uid] = "hidden";
        }
        // Ejected uids are written as "hidden", even o1, which began as "visible"; uids that stay
        // gain no entry.
        EXPECT_EQ(plan.sectionMap, map) << test.name;
    }
}

TEST(NotchEjectionPlanTest, AWidthThatIsNoFiniteNumberAboveZeroPlansNothing) {
    // NaN needs its own row because each ordered comparison with it is false, so a check for "not
    // above zero" written as <= 0 would let it pass.
    for (const double available : {0.0, -10.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const NotchEjectionPlan plan =
            LayoutSolver::planNotchEjection(kNotchOrder, {"p1"}, kNotchControls, {{"p1", "visible"}}, kNotchWidths, available);
        EXPECT_EQ(plan, (NotchEjectionPlan{{}, kNotchOrder, {{"p1", "visible"}}})) << available;
    }
}

TEST(NotchEjectionPlanTest, AUidWithoutAWidthAlwaysFitsYetGoesWhenPreferredAndTheRestIsTooWide) {
    const NotchOrder order = {"free", "o1", "icon", "H"};
    const auto fits = LayoutSolver::planNotchEjection(order, {}, kNotchControls, {}, kNotchWidths, 50);
    EXPECT_TRUE(fits.ejected.empty());
    // "free" counts as 0 wide, yet o1 and the icon need 50 of 40, so the preferred uid goes along
    // with o1.
    const auto tooWide = LayoutSolver::planNotchEjection(order, {"free"}, kNotchControls, {}, kNotchWidths, 40);
    EXPECT_EQ(tooWide.ejected, (NotchOrder{"free", "o1"}));
    EXPECT_EQ(tooWide.flatOrder, (NotchOrder{"icon", "H", "free", "o1", "AH"}));
}

}  // namespace
}  // namespace vell::test
