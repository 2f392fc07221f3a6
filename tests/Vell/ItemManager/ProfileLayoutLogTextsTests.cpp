/*
 * Checks the log lines of the profile layout pass word for word. Each table row calls one text
 * builder and holds the full line it must return, and a single loop compares the two. The rows
 * share two items and one destination, so the expected text can borrow their own descriptions.
 * Rewording a message means changing its row here as well.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutLogTexts.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <string>

namespace vell::test {
namespace {

namespace Texts = ProfileLayoutLogTexts;

TEST(ProfileLayoutLogTextsTest, CoordinatesSetsArrowsAndAMissingDividerAreWrittenAlike) {
    const MenuBarItem item = itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), "a", 7, 0}, 42);
    const MenuBarItem divider = itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), "h", 9, 0}, 42);
    // Several rows append this destination's own logString() to the expected text, so they pin the
    // words around it but not how a destination is written.
    const MoveDestination left = MoveDestination::leftOfItem(divider);
    struct Case {
        std::string text;
        std::string expected;
    };
    // Whole coordinates keep one decimal (1180 gives 1180.0), a missing divider gives nil for both
    // its edge and its window, and identifiers come out sorted and quoted, so b:x and a:y are
    // logged as a:y, b:x.
    const std::vector<Case> cases = {
        {Texts::zeroWidthHiddenSection(1180, 31, std::nullopt, std::nullopt),
         "applyProfileLayout: skipping (savedOrder); hidden section has zero width between the dividers "
         "(hidden.minX=1180.0 windowID=31, alwaysHidden.maxX=nil windowID=nil)"},
        {Texts::zeroWidthHiddenSection(1180.5, 31, 1181.25, 32),
         "applyProfileLayout: skipping (savedOrder); hidden section has zero width between the dividers "
         "(hidden.minX=1180.5 windowID=31, alwaysHidden.maxX=1181.25 windowID=32)"},
        {Texts::currentHidden({"b:x", "a:y"}), "Profile layout Phase 1: currentHidden=[\"a:y\", \"b:x\"]"},
        {Texts::currentAlwaysHidden({}), "Profile layout Phase 1: currentAH=[]"},
        {Texts::hiddenDividerParkedBeforeItsMove(-9923),
         "Profile layout: H_ctrl is parked offscreen (minX=-9923.0), skipping the boundary move"},
        {Texts::hiddenDividerParkedBeforeBoundaryMoves(-9923),
         "Profile layout: H_ctrl is parked offscreen (minX=-9923.0), skipping the per-item boundary moves"},
        {Texts::movingHiddenDivider(left), "Profile layout: moving H_ctrl \u2192 " + left.logString()},
        {Texts::movingAlwaysHiddenDivider(left), "Profile layout: moving AH_ctrl \u2192 " + left.logString()},
        {Texts::movingAcrossHiddenDivider(item, left),
         "Profile layout: moving " + item.logDescription() + " \u2192 " + left.logString() +
             " to fix the H_ctrl boundary"},
        {Texts::boundaryOffendersLeftToSectionMoves(2),
         "Profile layout: 2 boundary offender(s) not live and movable, leaving them to the LCS pass"},
        {Texts::visibleBoundAnchorParked("com.example.app:a", left),
         "Profile layout: skipping the visible-bound move of com.example.app:a, its anchor " + left.logString() +
             " is parked offscreen (minX=" + "0.0" + "); the drop would strand it"},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every wrong line.
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace vell::test
