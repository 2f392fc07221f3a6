#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanelContentView.h"

#include "Platform/Graphics/GlassEffectView.h"
#include "tests/Vell/MenuBar/Appearance/Views/OverlayPanelFixture.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using test::Configuration;
using test::drawingNothingBut;

const CGColor kOpaqueRed{ColorSpace::sRGB, {1, 0, 0, 1}};
const CGColor kOpaqueBlue{ColorSpace::sRGB, {0, 0, 1, 1}};

void tintedSolid(MenuBarAppearancePartialConfiguration& mode, const CGColor& color) {
    mode.tintKind = MenuBarTintKind::solid;
    mode.tintColor = color;
    mode.tintOpacity = 1;
}

// A full shape with round caps over the MacBook's menu bar, opaque red.
Configuration redFullShape() {
    return drawingNothingBut([](Configuration& c) {
        c.shapeKind = MenuBarShapeKind::full;
        c.isInset = false;
        tintedSolid(c.staticConfiguration, kOpaqueRed);
    });
}

// The drawing view of the one overlay panel, its window and what the window server shows of it.
class OverlayContentViewTest : public test::OverlayPanelTest {
protected:
    MenuBarOverlayPanel& shownPanelOf(const Configuration& configuration) {
        handOverHost();
        store(configuration);
        pass(100ms);
        return onlyPanel();
    }
    MenuBarOverlayPanelContentView& view() { return *onlyPanel().drawingView(); }
    // The red, green, blue and alpha the window server shows at a point of the overlay window.
    std::array<int, 4> shownAt(Point point) {
        pass(20ms);
        const sim::Window* overlay = overlays().empty() ? nullptr : overlays().front();
        if (!overlay || !overlay->image) return {-1, -1, -1, -1};
        const sim::ItemImage& image = *overlay->image;
        const int x = static_cast<int>(point.x * image.scale);
        const int y = static_cast<int>(point.y * image.scale);
        const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
    }
    static constexpr std::array<int, 4> kRed{255, 0, 0, 255};
    static constexpr std::array<int, 4> kBlue{0, 0, 255, 255};
    static constexpr std::array<int, 4> kNothing{0, 0, 0, 0};
};

// The MacBook's menu bar is notched: the segment keeps its whole height, with half circles of radius 18.5.
TEST_F(OverlayContentViewTest, TheShapeIsDrawnIntoThePanelsWindowAndNothingOutsideIt) {
    shownPanelOf(redFullShape());
    EXPECT_EQ(shownAt({756, 18}), kRed) << "the middle of the menu bar";
    EXPECT_EQ(shownAt({4, 18}), kRed) << "inside the leading cap";
    EXPECT_EQ(shownAt({1, 1}), kNothing) << "the top-left corner, outside the round cap";
    EXPECT_EQ(shownAt({756, 40}), kNothing) << "the band below the menu bar";

    store(drawingNothingBut([](Configuration& c) {
        c.shapeKind = MenuBarShapeKind::full;
        c.isInset = false;
        c.fullShapeInfo = {MenuBarEndCap::square, MenuBarEndCap::square};
        tintedSolid(c.staticConfiguration, kOpaqueBlue);
    }));
    EXPECT_EQ(shownAt({1, 1}), kBlue) << "a square cap fills the corner, and the change is drawn";
}

// A dynamic configuration draws the mode of the application's appearance, drawn again when the system switches.
TEST_F(OverlayContentViewTest, ASwitchOfTheSystemsAppearanceRedrawsTheOtherMode) {
    Configuration configuration = redFullShape();
    configuration.isDynamic = true;
    configuration.lightModeConfiguration = configuration.staticConfiguration;
    configuration.darkModeConfiguration = configuration.staticConfiguration;
    configuration.darkModeConfiguration.tintColor = kOpaqueBlue;
    shownPanelOf(configuration);
    EXPECT_EQ(shownAt({756, 18}), kRed);
    world.setAppearance("dark");
    EXPECT_EQ(shownAt({756, 18}), kBlue);
}

// While the editor previews a mode it is drawn whatever the appearance; each distinct preview is handed to the
// view once.
TEST_F(OverlayContentViewTest, APreviewIsDrawnAndHandedOnOnlyWhenItChanges) {
    shownPanelOf(redFullShape());
    std::vector<bool> handed;
    const Subscription watching = view().previewConfiguration.observe(
        [&](const std::optional<MenuBarAppearancePartialConfiguration>& preview) { handed.push_back(preview.has_value()); });
    MenuBarAppearancePartialConfiguration blue = redFullShape().staticConfiguration;
    blue.tintColor = kOpaqueBlue;
    manager.setPreviewConfiguration(blue);
    EXPECT_EQ(shownAt({756, 18}), kBlue);
    manager.setPreviewConfiguration(blue);
    manager.setPreviewConfiguration(std::nullopt);
    manager.setPreviewConfiguration(std::nullopt);
    EXPECT_EQ(shownAt({756, 18}), kRed);
    EXPECT_THAT(handed, ElementsAre(true, false));
}

TEST_F(OverlayContentViewTest, DraggingAnItemFadesTheDrawingOutUntilTheDragEnds) {
    shownPanelOf(redFullShape());
    draggingItem.set(true);
    EXPECT_EQ(view().alphaValue(), 0);
    EXPECT_EQ(shownAt({756, 18})[3], 0);
    draggingItem.set(false);
    EXPECT_EQ(view().alphaValue(), 1);
    EXPECT_EQ(shownAt({756, 18}), kRed);
}

// The average colour and the palette of the panel's own display only; none for a display without an entry.
TEST_F(OverlayContentViewTest, TheColourAndPaletteAreThoseOfThePanelsOwnDisplay) {
    shownPanelOf(drawingNothingBut([](Configuration& c) {
        c.shapeKind = MenuBarShapeKind::full;
        c.staticConfiguration.tintKind = MenuBarTintKind::adaptive;
        c.staticConfiguration.tintOpacity = 1;
    }));
    const MenuBarAverageColorInfo blue{kOpaqueBlue};
    averageColors.set({{builtIn + 1, MenuBarAverageColorInfo{kOpaqueRed}}});
    EXPECT_EQ(view().averageColorInfo.get(), std::nullopt);
    EXPECT_EQ(shownAt({756, 18}), kNothing);
    averageColors.set({{builtIn, blue}, {builtIn + 1, MenuBarAverageColorInfo{kOpaqueRed}}});
    EXPECT_EQ(view().averageColorInfo.get(), blue);
    EXPECT_EQ(shownAt({756, 18}), kBlue);
    WallpaperPalette palette;
    palette.swatches = {{0, 1, 0, 1}};
    wallpaperPalettes.set({{builtIn, palette}});
    EXPECT_EQ(view().wallpaperPalette.get(), palette);
}

struct ItemWindowsTimeline {
    // The item windows' total width at each reading after the menus change; the last holds from then on.
    std::vector<double> widths;
    // When the view took a new list, in milliseconds after the change.
    std::vector<int> publications;
    int readings;
};

// After the application menus change the item windows are read every tenth of a second until three readings in a
// row agree with the last list taken within a point, or the tenth check, which takes the last list once more.
TEST_F(OverlayContentViewTest, TheItemWindowsAreReadUntilTheirWidthSettles) {
    const ItemWindowsTimeline timelines[] = {
        {{200}, {0}, 4},
        {{200, 200.5, 200.5, 200.5}, {0}, 4},
        {{200, 230, 230, 230, 230}, {0, 100}, 5},
        {{200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300}, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900}, 10},
    };
    MenuBarOverlayPanel& panel = shownPanelOf(redFullShape());
    double frameX = 0;
    for (const ItemWindowsTimeline& timeline : timelines) {
        pass(1500ms);
        itemWindowReadings = 0;
        // Each timeline's window stands somewhere else, so that its first list is new to the view.
        itemWindows = {WindowInfo{.bounds = makeRect(1200 + 10 * ++frameX, 0, timeline.widths.front(), 37)}};
        std::vector<int> publications;
        std::vector<WindowInfo> last;
        const auto look = [&](int at) {
            if (view().cachedItemWindows() != last) publications.push_back(at);
            last = view().cachedItemWindows();
        };
        last = view().cachedItemWindows();
        panel.applicationMenuFrame.set(makeRect(0, 0, 100 + frameX, 37));
        look(0);
        for (int at = 100; at <= 1500; at += 100) {
            const std::size_t reading = static_cast<std::size_t>(at / 100);
            if (reading < timeline.widths.size()) itemWindows.front().bounds.size.width = timeline.widths[reading];
            time.advance(100ms);
            settleOverlays();
            look(at);
        }
        EXPECT_EQ(publications, timeline.publications) << timeline.widths.size() << " widths";
        EXPECT_EQ(itemWindowReadings, timeline.readings) << timeline.widths.size() << " widths";
    }
}

// A control item that moves reads the item windows afresh at once and ends a confirmation under way.
TEST_F(OverlayContentViewTest, AControlItemThatMovesReadsTheItemWindowsAfresh) {
    shownPanelOf(redFullShape());
    pass(1500ms);
    itemWindows = {WindowInfo{.bounds = makeRect(1300, 0, 150, 37)}};
    controlItemFrame.set(makeRect(1280, 0, 20, 37));
    settleOverlays();
    EXPECT_EQ(view().cachedItemWindows(), itemWindows);
}

// A glass background puts the view in a container above the glass, which covers the menu bar only; the view is
// set up again there with one set of everything, and comes back when the background is no longer glass.
TEST_F(OverlayContentViewTest, AGlassBackgroundStandsBehindTheViewUntilTheBackgroundChanges) {
    Configuration glass = redFullShape();
    glass.staticConfiguration.backgroundKind = MenuBarBackgroundKind::glass;
    MenuBarOverlayPanel& panel = shownPanelOf(glass);
    MenuBarOverlayPanelContentView& drawing = view();
    ASSERT_TRUE(drawing.isBackgroundGlassActive());
    ASSERT_NE(panel.contentView(), &drawing);
    EXPECT_EQ(drawing.parentWidget(), panel.contentView());
    EXPECT_EQ(shownAt({756, 18}), kRed) << "the drawing above the glass";
    const auto frosted = shownAt({0.5, 0.5});
    EXPECT_GT(frosted[3], 0) << "the glass where the shape leaves the menu bar";
    EXPECT_EQ(frosted[0], frosted[2]) << "a white frosting";
    EXPECT_EQ(shownAt({756, 40}), kNothing) << "no glass in the band below";

    int assigned = 0;
    int inForce = 0;
    const Subscription counting = drawing.fullConfiguration.observe([&](const Configuration&) { ++assigned; });
    const Subscription following = manager.effectiveConfiguration.observe([&](const Configuration&) { ++inForce; });
    Configuration blueGlass = glass;
    blueGlass.staticConfiguration.tintColor = kOpaqueBlue;
    store(blueGlass);
    pass(100ms);
    EXPECT_GT(inForce, 0);
    EXPECT_EQ(assigned, inForce) << "one observation of the configuration in force";
    EXPECT_EQ(shownAt({756, 18}), kBlue);

    Configuration solid = glass;
    solid.staticConfiguration.backgroundKind = MenuBarBackgroundKind::solid;
    solid.staticConfiguration.backgroundColor = kOpaqueBlue;
    solid.staticConfiguration.backgroundOpacity = 1;
    store(solid);
    pass(100ms);
    EXPECT_FALSE(drawing.isBackgroundGlassActive());
    EXPECT_EQ(panel.contentView(), &drawing);
    EXPECT_EQ(shownAt({0.5, 0.5}), kBlue) << "the solid background, no glass";
}

// A glass tint is frosting within the shape, over what the drawing paints; the pass strokes no border of its own.
TEST_F(OverlayContentViewTest, AGlassTintShowsGlassWithinTheShapeOnly) {
    shownPanelOf(drawingNothingBut([](Configuration& c) {
        c.shapeKind = MenuBarShapeKind::full;
        c.isInset = false;
        c.staticConfiguration.tintKind = MenuBarTintKind::glass;
    }));
    const GlassEffectView* glass = view().tintGlassView();
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->isVisible());
    const auto middle = shownAt({756, 18});
    EXPECT_GT(middle[3], 0);
    EXPECT_EQ(shownAt({1, 1}), kNothing);
}

}  // namespace
}  // namespace vell
