/*
 * Checks how much room the notch leaves for visible items, and which items the rebalance may move
 * at all. The measurement starts 24 points right of the notch, ends at Control Center's icon or
 * else at the screen's edge, and loses the width of items in between that stay where they are. Its
 * result also carries a summary string, which is compared in full, so a change of wording or
 * number format fails here too. The second test checks the eligibility rule by itself.
 */
#include "Platform/Screens/Screen.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/NotchOverflowBudget.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

// A notched screen 1512 points wide with the notch from 662 to 850.
struct NotchedScreen {
    Screen screen = [] {
        Screen made;
        made.frame = makeRect(0, 0, 1512, 982);
        return made;
    }();
    // 662 + 188 = 850 is the right edge, and 950 + 32 = 982 meets the top of the screen's frame.
    Rect notch = makeRect(662, 950, 188, 32);
};

// Items made here differ by bundle, title, horizontal span and source, the rest being fixed.
// Passing nullopt as the source makes an item without a known owner.
MenuBarItem framedItem(const std::string& bundle, const std::string& title, double minX, double width,
                       std::optional<ProcessID> source = 42) {
    return itemWithTag({MenuBarItemTag::Namespace::string(bundle), title, 7, 0}, source, makeRect(minX, 0, width, 24));
}

TEST(NotchOverflowBudgetTest, MeasuresTheRoomRightOfTheNotchWithoutWhatTheRebalanceCannotMove) {
    // Its left edge at 1400 is the right boundary; its own 30 points are not counted as unmanaged.
    const MenuBarItem controlCenter = framedItem("com.apple.controlcenter", "BentoBox-0", 1400, 30);
    struct Case {
        const char* what;
        std::vector<MenuBarItem> items;
        int spacingOffset;
        double availableWidth;
        double rightBoundary;
        std::string summary;
    };
    const std::string plainTail = " unmanagedCount=0 unmanagedFootprint=0.0 unmanagedBreakdown=[]";
    // With the icon the room is 1400 - 850 - 24 = 526, without it 1512 - 850 - 24 = 638. The
    // spacing shown is 16 plus the offset, but not below 0: 4 gives 20 and -20 gives 0, and the
    // room does not depend on it. Two clocks of 24.5 at 850 and 1375.5 touch both limits and still
    // count, leaving 526 - 49 = 477. The one from 840 to 890 crosses the notch's edge and costs
    // nothing.
    const std::vector<Case> cases = {
        {"the room ends at Control Center's icon",
         {controlCenter},
         0,
         526,
         1400,
         "screen.maxX=1512.0 notch=[662.0\u2026850.0] rightBoundary=1400.0 availableWidth=526.0 userSpacing=16.0" +
             plainTail},
        {"a negative spacing offset shows no spacing and changes nothing else",
         {controlCenter},
         -20,
         526,
         1400,
         "screen.maxX=1512.0 notch=[662.0\u2026850.0] rightBoundary=1400.0 availableWidth=526.0 userSpacing=0.0" +
             plainTail},
        {"without Control Center's icon the room ends at the screen's edge",
         {},
         4,
         638,
         1512,
         "screen.maxX=1512.0 notch=[662.0\u2026850.0] rightBoundary=1512.0 availableWidth=638.0 userSpacing=20.0" +
             plainTail},
        {"an item that cannot move takes its width",
         {controlCenter, framedItem("com.apple.controlcenter", "Clock", 900, 50)},
         0,
         476,
         1400,
         "screen.maxX=1512.0 notch=[662.0\u2026850.0] rightBoundary=1400.0 availableWidth=476.0 userSpacing=16.0 "
         "unmanagedCount=1 unmanagedFootprint=50.0 unmanagedBreakdown=[com.apple.controlcenter:Clock=50.0]"},
        {"touching the notch's edge and the boundary counts as inside",
         {controlCenter, framedItem("com.apple.controlcenter", "Clock", 850, 24.5),
          framedItem("com.apple.controlcenter", "Clock", 1375.5, 24.5)},
         0,
         477,
         1400,
         "screen.maxX=1512.0 notch=[662.0\u2026850.0] rightBoundary=1400.0 availableWidth=477.0 userSpacing=16.0 "
         "unmanagedCount=2 unmanagedFootprint=49.0 unmanagedBreakdown=[com.apple.controlcenter:Clock=24.5, "
         "com.apple.controlcenter:Clock=24.5]"},
        {"an item reaching into the notch takes nothing",
         {controlCenter, framedItem("com.apple.controlcenter", "Clock", 840, 50)},
         0,
         526,
         1400,
         "screen.maxX=1512.0 notch=[662.0\u2026850.0] rightBoundary=1400.0 availableWidth=526.0 userSpacing=16.0" +
             plainTail},
        {"transient indicators, resolved generic slots, owner-less Control Center items and movable items take nothing",
         {controlCenter, framedItem("com.apple.controlcenter", "AudioVideoModule", 900, 40),
          framedItem("GamePolicyAgent", "Item-0", 950, 20), framedItem("com.apple.controlcenter", "Item-3", 980, 20),
          framedItem("com.apple.controlcenter", "Clock", 1010, 20, std::nullopt),
          framedItem("com.example.app", "Item", 1040, 30)},
         0,
         526,
         1400,
         "screen.maxX=1512.0 notch=[662.0\u2026850.0] rightBoundary=1400.0 availableWidth=526.0 userSpacing=16.0" +
             plainTail},
        {"what is left may be negative",
         {controlCenter, framedItem("com.apple.controlcenter", "Clock", 880, 520)},
         0,
         6,
         1400,
         "screen.maxX=1512.0 notch=[662.0\u2026850.0] rightBoundary=1400.0 availableWidth=6.0 userSpacing=16.0 "
         "unmanagedCount=1 unmanagedFootprint=520.0 unmanagedBreakdown=[com.apple.controlcenter:Clock=520.0]"},
    };
    const NotchedScreen notched;
    for (const Case& c : cases) {
        const NotchOverflowBudget budget =
            NotchOverflowBudget::measure(c.items, notched.screen, c.spacingOffset, notched.notch);
        // The whole budget is compared, so the summary has to agree with the two numbers.
        EXPECT_EQ(budget, (NotchOverflowBudget{c.summary, c.availableWidth, c.rightBoundary})) << c.what;
    }
}

TEST(NotchOverflowBudgetTest, TheRebalanceMovesHideableItemsAndItsOwnIconButNoFixedOrUnresolvedOnes) {
    struct Case {
        MenuBarItem item;
        bool isManageable;
    };
    // Being fixed is not the same as costing room: the audio and video indicator and the numbered
    // slots are refused here, yet the budget above subtracts nothing for them. A missing source
    // alone does not refuse an item either, as the WiFi row shows, while "Item-2" is refused with
    // a source and without one.
    const std::vector<Case> cases = {
        {framedItem("com.example.app", "Item", 0, 30), true},
        {itemWithTag(MenuBarItemTag::visibleControlItem()), true},
        {framedItem("com.apple.controlcenter", "Clock", 0, 30), false},
        {framedItem("com.apple.controlcenter", "AudioVideoModule", 0, 30), false},
        {framedItem("com.apple.controlcenter", "Item-2", 0, 30), false},
        {framedItem("com.apple.controlcenter", "Item-2", 0, 30, std::nullopt), false},
        {framedItem("com.apple.controlcenter", "WiFi", 0, 30, std::nullopt), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutSolver::isEligibleForProfileMove(c.item), c.isManageable) << c.item.tag.tagIdentifier();
    }
}

}  // namespace
}  // namespace vell::test
