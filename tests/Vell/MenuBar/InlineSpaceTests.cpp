/*
 * Checks two pure calculations about width in the menu bar, each through a table of cases with
 * plain numbers. One says whether a required width fits beside the application's menus, fits once
 * they are hidden, or has no room. The other says whether a shown section reaches past the room to
 * the right of the menus. The cases sit in pairs around a limit, exactly at it and a point beyond,
 * so a changed comparison or offset makes a named case fail.
 */
#include "Vell/MenuBar/ApplicationMenusOverflow.h"
#include "Vell/MenuBar/InlineSpace.h"

#include <gtest/gtest.h>

#include <string>

namespace vell {
namespace {

using Result = InlineSpaceResult;

// A 1000-point screen whose visible frame ends at 1000; menus end at 300; a notch from 400 to 600.
constexpr Rect kMenus = makeRect(8, 0, 292, 24);
// Its right edge at 600 plus the margin of 24 leaves 1000 - 624 = 376 points, the limit the
// notched cases of the room test turn on.
constexpr Rect kNotch = makeRect(400, 950, 200, 32);

// Without a notch the room starts at the menus' end, 1000 - 300 = 700, and hiding the menus widens
// it to the full 1000. With the notch it starts at 624 whether or not there are menus, so 377 has
// no room even when they may be hidden. In the last case the menus end at 2000, past the right
// limit, so the room is negative: a width of zero or less has to fit without being compared with
// it.
TEST(InlineSpaceTest, TheRoomTestWeighsTheNotchTheMenusAndWhetherTheyMayBeHidden) {
    const struct {
        std::string name;
        std::optional<Rect> notch;
        std::optional<Rect> menus;
        double required;
        bool mayHide;
        Result result;
    } cases[] = {
        {"fits right of the menus exactly", std::nullopt, kMenus, 700, true, Result::fits},
        {"a point more fits only without the menus", std::nullopt, kMenus, 701, true,
         Result::fitsWithApplicationMenusHidden},
        {"without the menus up to the screen's edge", std::nullopt, kMenus, 1000, true,
         Result::fitsWithApplicationMenusHidden},
        {"wider than the screen", std::nullopt, kMenus, 1001, true, Result::noRoom},
        {"the menus may not be hidden", std::nullopt, kMenus, 701, false, Result::noRoom},
        {"no menus: from the screen's edge", std::nullopt, std::nullopt, 1000, false, Result::fits},
        {"right of the notch plus 24 points", kNotch, kMenus, 376, true, Result::fits},
        {"a notched screen never gains by hiding the menus", kNotch, kMenus, 377, true, Result::noRoom},
        {"the notch counts even without menus", kNotch, std::nullopt, 377, true, Result::noRoom},
        {"no width always fits", kNotch, kMenus, 0, false, Result::fits},
        {"a negative width fits too", std::nullopt, makeRect(0, 0, 2000, 24), -5, false, Result::fits},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(inlineSpaceResult({.screenMinX = 0,
                                     .rightLimit = 1000,
                                     .notchArea = testCase.notch,
                                     .applicationMenuFrame = testCase.menus,
                                     .requiredWidth = testCase.required,
                                     .mayHideApplicationMenus = testCase.mayHide}),
                  testCase.result);
    }
}

// Overflow means needed > room, both measured from the menus' end, so 500 + 500 - 300 = 700
// against 700 is none. The notch changes the room only once the menus pass its left edge. With
// menus ending at 300 the notched formula would give (1000 - 600) + (400 - 300) = 500 and wrongly
// report 700 as too much; with menus ending at 450 the plain room of 550 would wrongly accept 351.
// An empty reference needs 0 + 0 - 300 = -300, which is below the room.
TEST(InlineSpaceTest, TheOverflowCheckComparesTheShownSectionsReachWithTheRoomRightOfTheMenus) {
    const struct {
        std::string name;
        Rect reference;
        double width;
        Rect menus;
        std::optional<Rect> notch;
        bool overflows;
    } cases[] = {
        // needed = 500 + 400 - 300 = 600; room = 1000 - 300 = 700
        {"within the room", makeRect(500, 0, 20, 24), 400, kMenus, std::nullopt, false},
        // needed = 500 + 501 - 300 = 701
        {"a point beyond it", makeRect(500, 0, 20, 24), 501, kMenus, std::nullopt, true},
        {"equal is no overflow", makeRect(500, 0, 20, 24), 500, kMenus, std::nullopt, false},
        // menus end at 300, left of the notch's left edge: the plain room of 700
        {"menus left of the notch", makeRect(500, 0, 20, 24), 500, kMenus, kNotch, false},
        // menus end at 450, right of the notch's left edge: room = (1000 - 600) + (400 - 450) = 350;
        // needed = 700 + 101 - 450 = 351
        {"menus reaching into the notch", makeRect(700, 0, 20, 24), 101, makeRect(8, 0, 442, 24), kNotch, true},
        {"no reference control item: its left edge counts as 0", Rect{}, 0, kMenus, std::nullopt, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(applicationMenusOverflow({.referenceControlItem = testCase.reference,
                                            .sectionWidth = testCase.width,
                                            .applicationMenuFrame = testCase.menus,
                                            .visibleMaxX = 1000,
                                            .notchArea = testCase.notch}),
                  testCase.overflows);
    }
}

}  // namespace
}  // namespace vell
