/*
 * Pins down how a bar's items are laid out, which picture stands for an item and how an item
 * reacts to hovering and clicks. The layout tests pass screen and count figures through one inputs
 * builder and read rows, widths and heights back from the arrangement. The picture tests choose
 * between a capture, an icon and a symbol, then check the size drawn. The view model tests build
 * an item around a fixed 24-point capture and hand it explicit instants, so a fade is sampled at
 * exact moments without waiting.
 */
#include "Vell/ZelBar/Views/ZelBarItemArrangement.h"
#include "Vell/ZelBar/Views/ZelBarItemPicture.h"
#include "Vell/ZelBar/Views/ZelBarItemViewModel.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

// A screen whose room below a 24-point menu bar, down to the visible frame's bottom at 100, is 334 points.
ZelBarItemArrangement::Inputs arrangementInputs(ZelBarLayout layout, std::size_t count, std::int64_t columns = 4) {
    // The height tests depend on these numbers together: 458 less the 24-point bar and the 100
    // below the visible frame leaves 334. Changing one of them shifts the expected heights further
    // down.
    return {.layout = layout,
            .itemCount = count,
            .gridColumns = columns,
            .contentHeight = 24,
            .menuBarHeightEstimate = 24,
            .screen = {.frame = makeRect(0, 0, 800, 458), .visibleFrame = makeRect(0, 100, 800, 334)}};
}

TEST(ZelBarItemArrangementTest, TheSpacingIsTheOffsetRoundedHalfAwayFromZeroAndNeverNegative) {
    // Halves round away from zero, so 2.5 gives 3 and 0.5 gives 1, where rounding to even would
    // give 2 and 0. Negative results are cut to 0, and a NaN offset also becomes 0 instead of
    // spreading into the layout.
    const struct {
        double offset;
        double spacing;
    } cases[] = {{1.4, 1}, {2.5, 3}, {0.5, 1}, {-1.0, 0}, {-2.5, 0}, {-0.4, 0}, {16, 16},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [offset, spacing] : cases) {
        EXPECT_EQ(ZelBarItemArrangement::spacing(offset), spacing) << offset;
    }
}

TEST(ZelBarItemArrangementTest, AGridCutsTheItemsIntoRowsAndFillsOnlyTheLastOfSeveralWithPlaceholders) {
    // Rows are the item count over the columns, rounded up: 7 items in 3 columns make 3 rows, the
    // last holding one item, so columns 1 and 2 need placeholders. A single short row, such as 2
    // items in 4 columns, gets none and is not framed to columns either. A full last row needs no
    // placeholder but is still framed once there are several rows.
    const struct {
        std::size_t items;
        std::int64_t columns;
        std::size_t rows;
        std::vector<std::size_t> placeholders;
        bool framed;
    } cases[] = {
        {7, 3, 3, {1, 2}, true}, {6, 3, 2, {}, true}, {2, 4, 1, {}, false}, {4, 4, 1, {}, false},
        {5, 4, 2, {1, 2, 3}, true}, {0, 4, 0, {}, false},
        {3, 0, 3, {}, true},  // below 1 counts as 1
    };
    for (const auto& [items, columns, rows, placeholders, framed] : cases) {
        SCOPED_TRACE(std::to_string(items) + " items in " + std::to_string(columns) + " columns");
        const ZelBarItemArrangement arrangement(arrangementInputs(ZelBarLayout::grid, items, columns));
        EXPECT_EQ(arrangement.rowCount(), rows);
        EXPECT_EQ(arrangement.placeholderColumns(), placeholders);
        EXPECT_EQ(arrangement.framesItemsToColumns(), framed);
        EXPECT_EQ(arrangement.naturalHeight(), 24.0 * static_cast<double>(rows));
    }
    // Cells are numbered row by row from 0: with 3 columns, item 4 is in row 1, column 1, and item
    // 6 opens row 2.
    const ZelBarItemArrangement seven(arrangementInputs(ZelBarLayout::grid, 7, 3));
    EXPECT_EQ(seven.cell(4), (ZelBarItemArrangement::Cell{1, 1}));
    EXPECT_EQ(seven.cell(6), (ZelBarItemArrangement::Cell{2, 0}));
}

TEST(ZelBarItemArrangementTest, AColumnIsAsWideAsItsWidestItemAndNoneWithoutAMenuBarHeight) {
    // In 3 columns, items 0 and 3 share the first column, so it takes the larger of 10 and 25;
    // items 1 and 4 share the second, giving 30, and item 2 alone gives 20.
    const std::vector<double> predicted = {10, 30, 20, 25, 5};
    // The lookup is bounds-checked, so an arrangement that asked for the width of a placeholder
    // past the fifth item would throw and fail the test.
    const auto width = [&](std::size_t index) { return predicted.at(index); };
    EXPECT_EQ(ZelBarItemArrangement(arrangementInputs(ZelBarLayout::grid, 5, 3)).gridColumnWidths(width),
              (std::vector<double>{25, 30, 20}));
    EXPECT_EQ(ZelBarItemArrangement(arrangementInputs(ZelBarLayout::grid, 2, 4)).gridColumnWidths(width),
              (std::vector<double>{10, 30, 0, 0}))
        << "columns no row reaches are 0 wide";
    // With the estimate at 0 there is no height to predict item widths from, so the columns stay
    // in the result but are 0 wide.
    ZelBarItemArrangement::Inputs unknown = arrangementInputs(ZelBarLayout::grid, 5, 3);
    unknown.menuBarHeightEstimate = 0;
    EXPECT_EQ(ZelBarItemArrangement(unknown).gridColumnWidths(width), (std::vector<double>{0, 0, 0}));
}

// The margin is 10 points, giving 324, and 14 when the screen is notched and the bar rounded as
// well, giving 320; a notch alone changes nothing. The item area is the rows times 24, capped at
// that room: three stacked items take 72, twenty would take 480 and are cut to 324. A status text
// counts as one row even with no items.
TEST(ZelBarItemArrangementTest, TheItemAreaIsAsHighAsItsItemsUpToTheRoomBelowTheMenuBarLessTheMargin) {
    // Room 334: 458 - 24 - 100, less the margin.
    const struct {
        const char* what;
        ZelBarLayout layout;
        std::size_t items;
        bool notched;
        bool rounded;
        bool status;
        double available;
        double height;
    } cases[] = {
        {"three in a column", ZelBarLayout::vertical, 3, false, false, false, 324, 72},
        {"twenty in a column", ZelBarLayout::vertical, 20, false, false, false, 324, 324},
        {"notched and rounded", ZelBarLayout::vertical, 20, true, true, false, 320, 320},
        {"notched, square", ZelBarLayout::vertical, 20, true, false, false, 324, 324},
        {"a row", ZelBarLayout::horizontal, 200, false, false, false, 324, 24},
        {"eleven in a grid of four", ZelBarLayout::grid, 11, false, false, false, 324, 72},
        {"a status text in a column", ZelBarLayout::vertical, 0, false, false, true, 324, 24},
    };
    for (const auto& [what, layout, items, notched, rounded, status, available, height] : cases) {
        SCOPED_TRACE(what);
        ZelBarItemArrangement::Inputs inputs = arrangementInputs(layout, items);
        inputs.hasNotch = notched;
        inputs.hasRoundedShape = rounded;
        const ZelBarItemArrangement arrangement(inputs);
        EXPECT_EQ(arrangement.availableHeight(), available);
        EXPECT_EQ(arrangement.itemAreaHeight(status), height);
    }
    // The visible frame has no height here, so the room must come from its bottom edge: 234 - 24 -
    // 100 is 110, less the margin of 10 is 100. Five items would need 120 and are capped.
    ZelBarItemArrangement::Inputs cramped = arrangementInputs(ZelBarLayout::vertical, 5);
    cramped.screen.visibleFrame = makeRect(0, 100, 800, 0);
    cramped.screen.frame = makeRect(0, 0, 800, 234);
    EXPECT_EQ(ZelBarItemArrangement(cramped).availableHeight(), 100) << "five items of 24 in 100 points of room";
    EXPECT_EQ(ZelBarItemArrangement(cramped).itemAreaHeight(false), 100);
    // Now 130 - 24 - 100 leaves 6, which the margin would turn negative; the floor of one 24-point
    // row takes over.
    cramped.screen.frame = makeRect(0, 0, 800, 130);
    EXPECT_EQ(ZelBarItemArrangement(cramped).availableHeight(), 24) << "never below one row";
}

TEST(ZelBarItemArrangementTest, TheRowScrollsOnlyOnceTheBarIsExactlyAsWideAsItsScreen) {
    // The screen is 800 points wide, so half a point less must still count as a bar that fits its
    // items.
    const ZelBarItemArrangement arrangement(arrangementInputs(ZelBarLayout::horizontal, 40));
    EXPECT_FALSE(arrangement.scrollsHorizontally(799.5));
    EXPECT_TRUE(arrangement.scrollsHorizontally(800));
}

// Four bytes a pixel without row padding, so the buffer must hold exactly width times 4 times
// height bytes. The zeros make a transparent image; only its dimensions matter to these tests.
ImageRef pictureTestBitmap(int width, int height) {
    return CGImage::create({width, height, 8, 32, static_cast<std::size_t>(width) * 4, ColorSpace::sRGB,
                            kPremultipliedLast32Big},
                           std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 0));
}

// A capture wins unless icons are preferred and one is found. Without a capture the icon is next,
// then the symbol, which is reported as an icon with a null bitmap. When the symbol is missing
// too, there is no picture at all.
TEST(ZelBarItemPictureTest, TheCaptureIconOrSymbolIsChosenAsApplicationIconsAndTheirPresenceAsk) {
    const ImageRef icon = pictureTestBitmap(32, 32);
    const ImageRef captured = pictureTestBitmap(44, 44);
    const struct {
        const char* what;
        bool capture;
        bool prefersAppIcon;
        bool hasIcon;
        bool hasSymbol;
        std::optional<ZelBarItemPicture::Kind> kind;
        ImageRef bitmap;
    } cases[] = {
        {"a capture", true, false, true, true, ZelBarItemPicture::Kind::capture, captured},
        {"icons preferred", true, true, true, true, ZelBarItemPicture::Kind::icon, icon},
        {"icons preferred, none found", true, true, false, true, ZelBarItemPicture::Kind::capture, captured},
        {"no capture", false, false, true, true, ZelBarItemPicture::Kind::icon, icon},
        {"no capture, no icon", false, false, false, true, ZelBarItemPicture::Kind::icon, nullptr},
        {"not even the symbol", false, false, false, false, std::nullopt, nullptr},
    };
    for (const auto& [what, capture, prefersAppIcon, hasIcon, hasSymbol, kind, bitmap] : cases) {
        SCOPED_TRACE(what);
        // Counts calls to the icon source, to show that the lookup is skipped when a capture is
        // present and icons are not preferred.
        int iconAsked = 0;
        const ZelBarItemPicture::Sources sources{
            .capture = capture ? std::optional(CapturedImage{captured, 2}) : std::nullopt,
            .fallbackIcon = [&, hasIcon = hasIcon] { ++iconAsked; return hasIcon ? icon : nullptr; },
            .prefersAppIcon = prefersAppIcon,
            .hasSymbol = [hasSymbol = hasSymbol](std::string_view name) {
                // Answers for one name only, so a choice that asked for another symbol would come
                // back empty and fail the presence check.
                return hasSymbol && name == "menubar.rectangle";
            }};
        const std::optional<ZelBarItemPicture> picture = ZelBarItemPicture::choose(sources, "Wi-Fi");
        ASSERT_EQ(picture.has_value(), kind.has_value());
        // The case without a picture ends here, as the checks below dereference both the picture
        // and the expected kind.
        if (!picture) continue;
        EXPECT_EQ(picture->kind, *kind);
        EXPECT_EQ(picture->bitmap, bitmap);
        if (!bitmap) {
            EXPECT_EQ(picture->symbolName, "menubar.rectangle");
            EXPECT_EQ(picture->accessibilityDescription, "Wi-Fi");
        }
        EXPECT_EQ(iconAsked > 0, !capture || prefersAppIcon) << "a capture alone needs no icon";
        EXPECT_DOUBLE_EQ(picture->predictedWidth(24), *kind == ZelBarItemPicture::Kind::icon ? 0.82 * 24 : 24)
            << "a grid column takes an icon at its drawn width, whatever the capture";
    }
}

TEST(ZelBarItemPictureTest, IconsAreSquareAtFourFifthsOfTheMenuBarAndCapturesAsHighWithTheirProportions) {
    // A capture is scaled to the given height: 44 by 22 at 24 becomes 48 by 24. An icon becomes a
    // square of 0.82 times the height, 19.68 here, even from a 64 by 32 bitmap. Without a height,
    // or with 0, the picture keeps its own size, and so does the capture of zero height, whose
    // proportions cannot be computed.
    const ZelBarItemPicture square{ZelBarItemPicture::Kind::capture, pictureTestBitmap(44, 44), {}, {}, {22, 22}};
    const ZelBarItemPicture wide{ZelBarItemPicture::Kind::capture, pictureTestBitmap(88, 44), {}, {}, {44, 22}};
    const ZelBarItemPicture icon{ZelBarItemPicture::Kind::icon, pictureTestBitmap(64, 32), {}, {}, {64, 32}};
    const ZelBarItemPicture flat{ZelBarItemPicture::Kind::capture, nullptr, {}, {}, {30, 0}};
    const struct {
        const ZelBarItemPicture& picture;
        std::optional<double> maxHeight;
        Size drawn;
    } cases[] = {
        {square, 24, {24, 24}}, {wide, 24, {48, 24}},          {icon, 24, {0.82 * 24, 0.82 * 24}},
        {wide, std::nullopt, {44, 22}}, {icon, 0, {64, 32}},   {flat, 24, {30, 0}},
    };
    for (const auto& [picture, maxHeight, drawn] : cases) {
        const Size size = picture.drawnSize(maxHeight);
        EXPECT_DOUBLE_EQ(size.width, drawn.width);
        EXPECT_DOUBLE_EQ(size.height, drawn.height);
    }
    // 88 by 44 pixels at scale 2 must come out as 44 by 22 points.
    const ZelBarItemPicture::Sources fromCapture{.capture = CapturedImage{pictureTestBitmap(88, 44), 2},
                                                 .fallbackIcon = [] { return ImageRef(); },
                                                 .hasSymbol = [](std::string_view) { return true; }};
    EXPECT_EQ(ZelBarItemPicture::choose(fromCapture, "x")->size, (Size{44, 22})) << "pixels over the capture's scale";
}

ZelBarItemViewModel itemModel(ZelBarItemViewModel::BarContext bar, ZelBarItemViewModel::Actions actions = {}) {
    return ZelBarItemViewModel(
        ZelBarItemPicture{ZelBarItemPicture::Kind::capture, pictureTestBitmap(48, 48), {}, {}, {24, 24}}, "Clock",
        bar, std::move(actions));
}

// The models live on the main actor.
class ZelBarItemViewModelTest : public VirtualTimeFixture {};

TEST_F(ZelBarItemViewModelTest, TheHighlightIsShorterByThreePointsAtEachEndWithTheBarsCorners) {
    using Style = VellBarBorderShape::CornerStyle;
    // With a height of 24 the corner radius is 12 for a rounded bar and 6 for a square one. A
    // missing or negative height falls back to 4, while the corner style still follows the bar. A
    // light background turns the highlight black.
    const struct {
        std::optional<double> maxHeight;
        bool rounded;
        bool light;
        double radius;
        Style style;
    } cases[] = {
        {24, true, false, 12, Style::circular}, {24, false, true, 6, Style::continuous},
        {std::nullopt, true, false, 4, Style::circular}, {std::nullopt, false, false, 4, Style::continuous},
        {-3, false, false, 4, Style::continuous},
    };
    for (const auto& [maxHeight, rounded, light, radius, style] : cases) {
        const ZelBarItemViewModel model = itemModel({maxHeight, rounded, 0.5, light});
        const ZelBarItemViewModel::Highlight highlight = model.highlight();
        EXPECT_EQ(highlight.cornerRadius, radius);
        EXPECT_EQ(highlight.cornerStyle, style);
        EXPECT_EQ(highlight.isBlack, light);
        // Three points off each end take 6 from the height, and the width stays that of the frame.
        EXPECT_EQ(highlight.rect, makeRect(0, 3, model.frameSize().width, model.frameSize().height - 6));
    }
}

class ZelBarItemFadeTest : public VirtualTimeFixture {};

TEST_F(ZelBarItemFadeTest, TheHighlightEasesInAndOutOverFifteenHundredthsOfASecond) {
    ZelBarItemViewModel model = itemModel({24, false, 0.5, false});
    // Read once and then only added to, so the samples do not depend on how long the test takes.
    const ContinuousInstant start = ContinuousClock::now();
    EXPECT_EQ(model.highlightOpacity(start), 0);
    model.setHovered(true, start);
    EXPECT_EQ(model.highlightOpacity(start), 0);
    EXPECT_NEAR(model.highlightOpacity(start + 75ms), 0.075, 1e-9) << "half way on a symmetric curve";
    // A linear fade would have reached 0.03 after 30 of the 150 milliseconds; easing in must stay
    // below that.
    EXPECT_LT(model.highlightOpacity(start + 30ms), 0.15 * 30 / 150.0) << "slow at the start";
    EXPECT_TRUE(model.isHighlightFading(start + 149ms));
    EXPECT_EQ(model.highlightOpacity(start + 150ms), 0.15);
    EXPECT_FALSE(model.isHighlightFading(start + 150ms));

    // By now the fade in is long over. Hovering ends at this instant and resumes 75 milliseconds
    // later, when the opacity has dropped to 0.075; it must go on from there without a jump and be
    // back at 0.15 by 150 milliseconds after the turn.
    const ContinuousInstant entered = start + 1s;
    model.setHovered(false, entered);
    model.setHovered(true, entered + 75ms);
    EXPECT_NEAR(model.highlightOpacity(entered + 75ms), 0.075, 1e-9) << "a turn mid-fade starts from where it was";
    EXPECT_EQ(model.highlightOpacity(entered + 225ms), 0.15);
}

TEST_F(ZelBarItemViewModelTest, AccessibilityOffersTheTwoClicksByName) {
    std::vector<std::string> clicks;
    ZelBarItemViewModel model = itemModel({24, false, 0.5, false}, {[&] { clicks.push_back("left"); },
                                                                     [&] { clicks.push_back("right"); }});
    EXPECT_TRUE(model.performAccessibilityAction("right click"));
    EXPECT_TRUE(model.performAccessibilityAction("left click"));
    // An unknown action name is refused and must run neither click, which the recorded list
    // confirms.
    EXPECT_FALSE(model.performAccessibilityAction("press"));
    EXPECT_EQ(clicks, (std::vector<std::string>{"right", "left"}));
    EXPECT_EQ(model.displayName(), "Clock");
    model.setDisplayName("Time");
    EXPECT_EQ(model.displayName(), "Time");
}

}  // namespace
}  // namespace vell::test
