#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Vell/UI/CustomTooltipPanel.h"
#include "Vell/UI/LabelSize.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

// Seven points a character, fourteen high: with the padding a six-letter text makes a 54 x 18 panel.
Size fixedMeasure(std::string_view text) { return {7.0 * static_cast<double>(text.size()), 14}; }

// The MacBook (1512 x 982, a 37-point menu bar) and a plain screen beside it, bound to the process.
class CustomTooltipPanelTest : public sim::test::SimulatedMacTest {
protected:
    CustomTooltipPanelTest() {
        world.attachDisplay(plainDisplay(1000));
        settle();
    }
    // A cancelled watchdog ends on the loop.
    ~CustomTooltipPanelTest() override {
        panel.hide(std::nullopt);
        settle();
    }

    Screen screen(std::size_t index) { return platform.screens().screens().at(index); }
    const sim::Window* listedWindow() const { return world.windows().find(panel.window().windowNumber()); }

    PlatformBinding binding{platform};
    CustomTooltipPanel panel{fixedMeasure};
};

TEST_F(CustomTooltipPanelTest, ThePanelHangsCentredBelowTheAnchorInsideItsScreensVisibleFrame) {
    const Screen macBook = screen(0);
    const Screen plain = screen(1);
    const Rect visible = macBook.visibleFrame;
    const Rect plainVisible = plain.visibleFrame;
    ASSERT_EQ(visible.maxY(), 945) << "the fixture's menu bar";
    const struct {
        const char* what;
        Point anchor;
        Point origin;
    } cases[] = {
        {"centred below", {756, 500}, {729, 482}},
        {"held off the left edge", {5, 500}, {visible.minX() + 2, 482}},
        {"held off the right edge", {1510, 500}, {visible.maxX() - 2 - 54, 482}},
        {"held below the menu bar", {756, 960}, {729, visible.maxY() - 2 - 18}},
        {"held off the bottom edge", {756, 10}, {729, visible.minY() + 2}},
        {"on the other screen, whichever was given", {plainVisible.midX(), plainVisible.midY()},
         {plainVisible.midX() - 27, plainVisible.midY() - 18}},
        {"held off the other screen's left edge", {plainVisible.minX() + 1, 300}, {plainVisible.minX() + 2, 282}},
    };
    for (const auto& [what, anchor, origin] : cases) {
        SCOPED_TRACE(what);
        panel.show("Hidden", macBook, "menuBar", anchor);
        EXPECT_TRUE(panel.isShown());
        EXPECT_EQ(panel.text(), "Hidden");
        EXPECT_EQ(panel.frame(), (Rect{origin, Size{54, 18}}));
        const sim::Window* window = listedWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->bounds, appKitToWindowServer(panel.frame(), macBook.frame.height()));
    }
}

TEST_F(CustomTooltipPanelTest, ItStandsAtThePopUpMenuLevelInFrontOfTheMenuBarAndLetsClicksThrough) {
    panel.show("Hidden", screen(0), "menuBar", {756, 960});
    const sim::Window* window = listedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->owner, vellPid());
    EXPECT_EQ(window->level, windowLevels::popUpMenu);
    EXPECT_TRUE(window->ignoresMouseEvents);
    EXPECT_EQ(world.windows().frontToBack().front(), window->number);
}

TEST_F(CustomTooltipPanelTest, AnAnchorOnNoScreenHidesThePanelInstead) {
    panel.show("Hidden", screen(0), "menuBar", {756, 500});
    const WindowID shown = panel.window().windowNumber();
    panel.show("Elsewhere", screen(0), "other", {-50, -50});
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.currentOwner(), std::nullopt);
    EXPECT_EQ(world.windows().find(shown), nullptr) << "ordered out of the window server";
}

TEST_F(CustomTooltipPanelTest, OnlyItsOwnerOrNobodyInParticularHidesIt) {
    panel.show("Hidden", screen(0), "menuBar", {756, 500});
    EXPECT_EQ(panel.currentOwner(), "menuBar");
    panel.hide("settings");
    EXPECT_TRUE(panel.isShown()) << "another owner's hide";
    EXPECT_EQ(panel.currentOwner(), "menuBar");
    panel.hide("menuBar");
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.currentOwner(), std::nullopt);
    EXPECT_EQ(listedWindow(), nullptr);

    panel.show("Hidden", screen(0), "menuBar", {756, 500});
    panel.show("Always hidden", screen(0), "settings", {756, 500});
    EXPECT_EQ(panel.currentOwner(), "settings") << "the last show owns it";
    panel.hide("menuBar");
    EXPECT_TRUE(panel.isShown());
    panel.hide(std::nullopt);
    EXPECT_FALSE(panel.isShown());
}

TEST_F(CustomTooltipPanelTest, TheWatchdogHidesAForgottenPanelTenSecondsAfterItsLastShow) {
    panel.show("Hidden", screen(0), "menuBar", {756, 500});
    time.advance(6s);
    panel.show("Hidden", screen(0), "menuBar", {756, 500});
    time.advance(10s - 1ms);
    EXPECT_TRUE(panel.isShown()) << "the second show restarted the watchdog";
    time.advance(1ms);
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.currentOwner(), std::nullopt);
    EXPECT_EQ(listedWindow(), nullptr);

    panel.show("Hidden", screen(0), "menuBar", {756, 500});
    panel.hide("menuBar");
    panel.show("Hidden", screen(0), "menuBar", {756, 500});
    time.advance(5s);
    panel.hide("menuBar");
    panel.show("Hidden", screen(0), "other", {756, 500});
    time.advance(10s - 1ms);
    EXPECT_TRUE(panel.isShown()) << "a hide cancels the watchdog, the next show starts its own";
}

TEST_F(CustomTooltipPanelTest, TheSharedPanelIsOnePerBindingAndSizesItsTextWithTheTooltipFont) {
    offscreenApplication();
    CustomTooltipPanel& shared = CustomTooltipPanel::shared();
    EXPECT_EQ(&CustomTooltipPanel::shared(), &shared);
    shared.show("Hidden section", screen(0), "menuBar", {756, 500});
    const Size text = intrinsicLabelSize("Hidden section");
    EXPECT_GT(text.width, 0);
    EXPECT_GT(text.height, 0);
    EXPECT_EQ(shared.frame().size, (Size{text.width + 12, text.height + 4}));
    EXPECT_GT(intrinsicLabelSize("Hidden section, longer").width, text.width);
    shared.hide("menuBar");
}

}  // namespace
}  // namespace vell::test
