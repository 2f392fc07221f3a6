/*
 * Checks the arithmetic that places the panel and the form in which its position is kept. A
 * position is stored relative to the visible frame's lower-left corner, turned back into a
 * rectangle on reading, and then moved inside the visible frame. Anything unreadable yields
 * nullopt, which the placement treats as nothing stored and answers by centring.
 */
#include "Vell/Search/SearchPanelPlacement.h"

#include <gtest/gtest.h>

#include <limits>

namespace vell::test {
namespace {

// A visible frame of a screen right of the main one, below a menu bar, above a Dock.
constexpr Rect kPlacementVisible = makeRect(1512, 70, 1920, 1000);
constexpr Size kPlacementContent{600, 400};

TEST(SearchPanelPlacementTest, ThePanelIsCentredOrPulledBackInsideTheVisibleFrameAtItsContentsSize) {
    // Centred means 1512 + 960 - 300 = 2172 across and 70 + 500 - 200 = 370 up. A stored x of 1520
    // gives 3032, whose right edge 3632 passes the frame's 3432 by 200, so x becomes 2832. In the
    // frame of 500 by 300 the panel cannot fit, and the lower-left limit wins over the upper-right
    // one.
    const struct {
        const char* what;
        Rect visible;
        std::optional<Rect> stored;
        Rect frame;
    } cases[] = {
        {"nothing stored: centred", kPlacementVisible, std::nullopt, makeRect(2172, 370, 600, 400)},
        {"a stored origin inside", kPlacementVisible, makeRect(100, 50, 600, 400), makeRect(1612, 120, 600, 400)},
        {"200 points past the right edge", kPlacementVisible, makeRect(1520, 50, 600, 400),
         makeRect(2832, 120, 600, 400)},
        {"above the top", kPlacementVisible, makeRect(0, 900, 600, 400), makeRect(1512, 670, 600, 400)},
        {"left of and below the frame", kPlacementVisible, makeRect(-300, -80, 600, 400),
         makeRect(1512, 70, 600, 400)},
        {"another stored size: the content's size, the stored origin", kPlacementVisible,
         makeRect(100, 50, 900, 100), makeRect(1612, 120, 600, 400)},
        {"a frame smaller than the panel: its lower-left corner", makeRect(0, 0, 500, 300),
         makeRect(40, 40, 600, 400), makeRect(0, 0, 600, 400)},
    };
    for (const auto& [what, visible, stored, frame] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(searchPanelFrame(visible, kPlacementContent, stored), frame);
    }
}

TEST(SearchPanelPlacementTest, APositionIsStoredRelativeToTheVisibleFrameAndReadBack) {
    // The visible frame's origin is taken off: 1612 - 1512 = 100 and 120 - 70 = 50.
    const PlistDictionary stored = storedSearchPanelFrame(makeRect(1612, 120, 600, 400), kPlacementVisible);
    EXPECT_EQ(stored, (PlistDictionary{{"X", 100.0}, {"Y", 50.0}, {"Width", 600.0}, {"Height", 400.0}}));
    EXPECT_EQ(searchPanelRect(stored), makeRect(100, 50, 600, 400));
    const PlistDictionary whole{{"X", 3}, {"Y", -4}, {"Width", 600}, {"Height", 400}};
    EXPECT_EQ(searchPanelRect(whole), makeRect(3, -4, 600, 400)) << "whole numbers are numbers";
}

TEST(SearchPanelPlacementTest, AStoredValueThatIsNoRectangleIsNoPosition) {
    const PlistDictionary good{{"X", 1.0}, {"Y", 2.0}, {"Width", 3.0}, {"Height", 4.0}};
    // Works on a copy of the good dictionary, so each case built with it differs from a readable
    // one in a single entry.
    const auto with = [&](const char* key, PlistValue value) {
        PlistDictionary changed = good;
        changed.insert_or_assign(key, std::move(value));
        return PlistValue(std::move(changed));
    };
    PlistDictionary missing = good;
    missing.erase("Height");
    const struct {
        const char* what;
        PlistValue stored;
    } cases[] = {
        {"a missing key", missing},
        {"a text", with("X", std::string("12"))},
        {"NaN", with("Y", std::numeric_limits<double>::quiet_NaN())},
        {"infinity", with("Y", std::numeric_limits<double>::infinity())},
        {"1e308", with("X", 1e308)},
        {"a negative width", with("Width", -1.0)},
        {"a Boolean", with("Height", true)},
        {"no dictionary", PlistValue(std::string("{0, 0}"))},
    };
    for (const auto& [what, stored] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(searchPanelRect(stored), std::nullopt);
    }
}

}  // namespace
}  // namespace vell::test
