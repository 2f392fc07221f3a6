/*
 * Checks where the custom tooltip stands, who may hide it, how long it lasts and how it is drawn,
 * on simulated displays and in virtual time. A show places the panel and records its owner;
 * settleWindows() then carries it through the window layer to the simulated window server, where
 * listedWindow() finds it. Panel frames count upward from the bottom of the screen, window server
 * bounds and Qt positions downward from the top, so the tests convert between them. The controller
 * tests work on the shared panel, which their fixture must hide at the end.
 */
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Vell/UI/Kit/CustomTooltipController.h"
#include "Vell/UI/Kit/CustomTooltipPanel.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelSize.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QVBoxLayout>

#include <cstdlib>
#include <string_view>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

// Seven points a character, fourteen high: with the padding a six-letter text makes a 54 x 18 panel.
Size fixedMeasure(std::string_view text) { return {7.0 * static_cast<double>(text.size()), 14}; }

// The MacBook (1512 x 982, a 37-point menu bar) and a plain screen beside it, bound to the process, with the
// window layer showing the application's Qt windows on the window server.
class CustomTooltipPanelTest : public sim::test::SimulatedMacTest {
protected:
    CustomTooltipPanelTest() {
        world.attachDisplay(plainDisplay(1000));
        settleWindows();
    }
    // A cancelled watchdog ends on the loop.
    ~CustomTooltipPanelTest() override {
        panel.hide(std::nullopt);
        settleWindows();
    }

    // Alternates between Qt's events and the simulated loop, since work in one can queue work in
    // the other. A single round could stop with a window change halfway to the window server.
    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    Screen screen(std::size_t index) { return platform.screens().screens().at(index); }
    // The window server's window of this process at the tooltip's level; null when there is none.
    const sim::Window* listedWindow() const {
        // The list runs from front to back, so the frontmost match is returned. Both the process
        // and the level must fit, because other windows share one or the other.
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* window = world.windows().find(number);
            if (window->owner == vellPid() && window->level == CustomTooltipPanel::kLevel) return window;
        }
        return nullptr;
    }
    // Hands the panel the screens as they are at this moment, then settles. The owner is a plain
    // string here, so a show without an owner has to call the panel directly.
    void show(const std::string& text, Point anchor, std::optional<Screen> preferred, std::string owner) {
        panel.show(text, anchor, platform.screens().screens(), preferred, std::move(owner));
        settleWindows();
    }

    // First among the members, so that the Qt application exists before the window layer and the
    // panel are built.
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    // Declared last and so destroyed first, while the layer and the binding still exist.
    CustomTooltipPanel panel{fixedMeasure};
};

// For the anchor 756, 500 the 54 x 18 panel starts at 756 - 27 = 729, and at 500 - 18 - 18 = 464:
// the gap below the anchor, then its own height. The result is held two points inside the visible
// frame. An anchor at 975 would put the bottom at 939 and the top at 957, under the menu bar, so
// the bottom moves down to 945 - 2 - 18 = 925.
TEST_F(CustomTooltipPanelTest, ThePanelHangsCentredEighteenPointsBelowTheAnchorInsideItsScreensVisibleFrame) {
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
        {"centred below", {756, 500}, {729, 464}},
        {"held off the left edge", {5, 500}, {visible.minX() + 2, 464}},
        {"held off the right edge", {1510, 500}, {visible.maxX() - 2 - 54, 464}},
        {"held below the menu bar", {756, 975}, {729, visible.maxY() - 2 - 18}},
        {"held off the bottom edge, over its anchor", {756, 10}, {729, visible.minY() + 2}},
        {"on the other screen, whichever was given", {plainVisible.midX(), plainVisible.midY()},
         {plainVisible.midX() - 27, plainVisible.midY() - 36}},
        {"held off the other screen's left edge", {plainVisible.minX() + 1, 300}, {plainVisible.minX() + 2, 264}},
    };
    for (const auto& [what, anchor, origin] : cases) {
        SCOPED_TRACE(what);
        // The MacBook is passed as preferred in each case, also for anchors on the plain screen:
        // the preference does not override where the anchor lies.
        show("Hidden", anchor, macBook, "menuBar");
        EXPECT_TRUE(panel.isShown());
        EXPECT_EQ(panel.text(), "Hidden");
        EXPECT_EQ(panel.frame(), (Rect{origin, Size{54, 18}}));
        const sim::Window* window = listedWindow();
        ASSERT_NE(window, nullptr);
        // The flip uses the MacBook's height even for a panel on the other screen, as both
        // coordinate systems are anchored to the main screen. A bottom at 464 with a height of 18
        // gives a top of 982 - 464 - 18 = 500.
        EXPECT_EQ(window->bounds, appKitToWindowServer(panel.frame(), macBook.frame.height()));
    }
}

// The text measures 300 × 7 = 2100 points, wider than the screen's 1512, so both edges cannot be
// kept. The left one wins and the start of the text stays readable.
TEST_F(CustomTooltipPanelTest, ATextWiderThanTheScreenStartsAtItsLeftEdge) {
    const Rect visible = screen(0).visibleFrame;
    const std::string wide(300, 'w');
    show(wide, {756, 500}, std::nullopt, "menuBar");
    EXPECT_EQ(panel.frame().minX(), visible.minX() + 2);
    EXPECT_GT(panel.frame().maxX(), visible.maxX());
}

TEST_F(CustomTooltipPanelTest, OnOverlappingScreensThePreferredOneIsChosenByItsFrame) {
    sim::DisplayDescription over = plainDisplay(800);
    over.size.height = 600;
    // Window server coordinates start at the top left, so this shorter screen covers the upper
    // left part of the MacBook, including the anchor.
    over.origin = Point{0, 0};
    const sim::DisplayID overlapping = world.attachDisplay(over);
    settleWindows();
    const Screen macBook = screen(0);
    Screen preferred = screenOf(overlapping);
    const Point anchor{100, 975};
    // Preconditions of the comparison: both screens contain the anchor, and their visible frames
    // end at different heights, so the panel's position tells which one was used.
    ASSERT_TRUE(preferred.frame.contains(anchor) && macBook.frame.contains(anchor));
    ASSERT_NE(preferred.visibleFrame.maxY(), macBook.visibleFrame.maxY());
    // The 36 is the gap of 18 plus the height of 18; the 20 is the margin of 2 plus the height.
    // The lower of the two positions applies.
    const auto bottomHeldUnder = [&](const Screen& screen) {
        return std::min(anchor.y - 36, screen.visibleFrame.maxY() - 20);
    };
    show("Hidden", anchor, preferred, "menuBar");
    EXPECT_EQ(panel.frame().minY(), bottomHeldUnder(preferred));
    preferred.displayID = 0;  // another record of the same screen: the frame decides
    show("Hidden", anchor, preferred, "menuBar");
    EXPECT_EQ(panel.frame().minY(), bottomHeldUnder(preferred));
    show("Hidden", anchor, std::nullopt, "menuBar");
    EXPECT_EQ(panel.frame().minY(), bottomHeldUnder(macBook)) << "without a preference the first screen";
}

TEST_F(CustomTooltipPanelTest, ItStandsJustAboveTheMenuBarsItemsAndLetsClicksThroughWithItsPixels) {
    show("Hidden", {756, 960}, screen(0), "menuBar");
    // Gives the window layer time to deliver the drawn image, while staying well short of the ten
    // seconds after which the panel hides itself.
    time.advance(1s);
    settleWindows();
    const sim::Window* window = listedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->level, 26);
    EXPECT_GT(window->level, windowLevels::status);
    EXPECT_TRUE(window->ignoresMouseEvents);
    EXPECT_EQ(world.windows().frontToBack().front(), window->number);
    ASSERT_NE(window->image, nullptr) << "drawn by the window layer";
    // The image holds two pixels for each point: 54 points make 108 pixels.
    EXPECT_EQ(window->image->width, 108);
    const auto alphaAt = [&](int x, int y) { return window->image->rgba[(y * window->image->width + x) * 4 + 3]; };
    // Pixel 4, 18 is the point 2, 9: halfway down the capsule and left of the text, which starts
    // after six points of padding.
    EXPECT_EQ(alphaAt(4, 18), 230) << "the capsule, left of the label";
    EXPECT_EQ(alphaAt(0, 0), 0) << "its rounded corner is clear";
}

// The capsule and its text take the system's appearance, at each switch of it: the light glass stood under the menu
// bar's dark appearance.
TEST_F(CustomTooltipPanelTest, ItsGlassAndTextFollowTheSystemsAppearance) {
    // Called once, before the loop; the later switches must reach the panel through it. Going
    // dark, light, dark covers a change in both directions.
    panel.followAppearance(platform.host());
    for (const char* appearance : {"dark", "light", "dark"}) {
        SCOPED_TRACE(appearance);
        world.setAppearance(appearance);
        show("Hidden", {756, 960}, screen(0), "menuBar");
        // The window layer hands the window server the repainted window a moment later.
        time.advance(1s);
        settleWindows();
        const bool dark = std::string_view(appearance) == "dark";
        const sim::Window* window = listedWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->image, nullptr);
        // The same spot as in the test above, row 18 and column 4, as an index into data of four
        // bytes a pixel.
        const std::size_t capsule = (18 * window->image->width + 4) * 4;
        const QColor glass = labelColors::inAppearance(labelColors::tooltipGlass, dark);
        EXPECT_NEAR(window->image->rgba[capsule], glass.red(), 2) << "the capsule, left of the label";
        // The text's strongest ink, the pixel furthest from the glass: lighter than it on the dark glass.
        int furthest = 0;
        for (std::size_t at = 0; at + 3 < window->image->rgba.size(); at += 4) {
            const int difference = window->image->rgba[at + 1] - glass.green();
            // The difference in green keeps its sign, so the largest one tells contrast and
            // direction together: above zero the text is lighter than the glass. Pixels with an
            // alpha of 200 or less are passed over, as the clear corners would otherwise look like
            // dark ink.
            if (window->image->rgba[at + 3] > 200 && std::abs(difference) > std::abs(furthest)) furthest = difference;
        }
        EXPECT_GT(std::abs(furthest), 100) << "the text reads on the glass";
        EXPECT_EQ(furthest > 0, dark) << furthest;
    }
}

// The show comes from another owner than the one holding the panel, yet it hides it: a show that
// finds no screen clears the panel and its owner regardless of who had it.
TEST_F(CustomTooltipPanelTest, AnAnchorOnNoScreenHidesThePanelInstead) {
    show("Hidden", {756, 500}, screen(0), "menuBar");
    ASSERT_NE(listedWindow(), nullptr);
    show("Elsewhere", {-50, -50}, screen(0), "other");
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.currentOwner(), std::nullopt);
    EXPECT_EQ(listedWindow(), nullptr) << "ordered out of the window server";
}

// A hide takes effect when it names the current owner, when it names nobody, or when the panel has
// no owner. A late hide from an earlier owner therefore cannot remove a tooltip shown since.
TEST_F(CustomTooltipPanelTest, ItsOwnerOrAnyoneWhileNobodyOwnsItOrAHideNamingNobodyHidesIt) {
    show("Hidden", {756, 500}, screen(0), "menuBar");
    EXPECT_EQ(panel.currentOwner(), "menuBar");
    panel.hide("settings");
    EXPECT_TRUE(panel.isShown()) << "another owner's hide";
    EXPECT_EQ(panel.currentOwner(), "menuBar");
    panel.hide("menuBar");
    settleWindows();
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.currentOwner(), std::nullopt);
    EXPECT_EQ(listedWindow(), nullptr);

    show("Hidden", {756, 500}, screen(0), "menuBar");
    // Takes the panel over without a hide in between; from here menuBar has lost its right to hide
    // it.
    show("Always hidden", {756, 500}, screen(0), "settings");
    EXPECT_EQ(panel.currentOwner(), "settings") << "the last show owns it";
    panel.hide("menuBar");
    EXPECT_TRUE(panel.isShown());
    panel.hide(std::nullopt);
    EXPECT_FALSE(panel.isShown());

    panel.show("Nobody's", {756, 500}, platform.screens().screens(), screen(0), std::nullopt);
    EXPECT_TRUE(panel.isShown());
    panel.hide("menuBar");
    EXPECT_FALSE(panel.isShown()) << "a panel nobody owns is anyone's to hide";
}

// The first watchdog would end ten seconds after the first show, four seconds after the second.
// The panel is still there 9.999 seconds after the second show and goes one millisecond later, so
// the count runs from the last show.
TEST_F(CustomTooltipPanelTest, TheWatchdogHidesAForgottenPanelTenSecondsAfterItsLastShow) {
    show("Hidden", {756, 500}, screen(0), "menuBar");
    time.advance(6s);
    show("Hidden", {756, 500}, screen(0), "menuBar");
    time.advance(10s - 1ms);
    EXPECT_TRUE(panel.isShown()) << "the second show restarted the watchdog";
    time.advance(1ms);
    settleWindows();
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.currentOwner(), std::nullopt);
    EXPECT_EQ(listedWindow(), nullptr);

    // Three shows with hides between them. Had the watchdog of the second show survived its hide,
    // it would end five seconds into the last wait and take down the third tooltip.
    show("Hidden", {756, 500}, screen(0), "menuBar");
    panel.hide("menuBar");
    show("Hidden", {756, 500}, screen(0), "menuBar");
    time.advance(5s);
    panel.hide("menuBar");
    show("Hidden", {756, 500}, screen(0), "other");
    time.advance(10s - 1ms);
    EXPECT_TRUE(panel.isShown()) << "a hide cancels the watchdog, the next show starts its own";
}

// The shared panel measures with the real label font instead of fixedMeasure, so the expected size
// is computed from intrinsicLabelSize(): six points of padding on the left and right, two above
// and below.
TEST_F(CustomTooltipPanelTest, TheSharedPanelIsOnePerBindingAndSizesItsTextWithTheTooltipFont) {
    CustomTooltipPanel& shared = CustomTooltipPanel::shared();
    EXPECT_EQ(&CustomTooltipPanel::shared(), &shared);
    shared.show("Hidden section", {756, 500}, platform.screens().screens(), screen(0), "menuBar");
    const Size text = intrinsicLabelSize("Hidden section");
    EXPECT_GT(text.width, 0);
    EXPECT_GT(text.height, 0);
    EXPECT_EQ(shared.frame().size, (Size{text.width + 12, text.height + 4}));
    EXPECT_GT(intrinsicLabelSize("Hidden section, longer").width, text.width);
    // The shared panel is not a member of the fixture, whose destructor hides just its own, so the
    // test takes this one down itself.
    shared.hide("menuBar");
}

// Controllers of views in a window on the MacBook, over the shared panel.
class CustomTooltipControllerTest : public CustomTooltipPanelTest {
protected:
    CustomTooltipControllerTest() {
        // Without margins the two views fill the window, first above second. addWidget() makes
        // them children of the window.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&first);
        layout->addWidget(&second);
        window.setGeometry(400, 300, 200, 100);
        window.show();
        settleWindows();
    }
    // Clears the shared panel whoever owns it, so no tooltip carries over into the next test.
    ~CustomTooltipControllerTest() override { CustomTooltipPanel::shared().hide(std::nullopt); }

    CustomTooltipPanel& shared = CustomTooltipPanel::shared();
    // Declared before its children on purpose: first and second are destroyed earlier and detach
    // themselves. In the reverse order the window would try to delete members as its children. The
    // controllers come last and go before the views they refer to.
    QWidget window;
    QWidget first;
    QWidget second;
    CustomTooltipController a{first, "First", platform.screens()};
    CustomTooltipController b{second, "Second", platform.screens()};
};

TEST_F(CustomTooltipControllerTest, AShowAnchorsAtTheMiddleOfTheViewsBottomEdge) {
    a.show();
    ASSERT_TRUE(shared.isShown());
    EXPECT_EQ(shared.text(), "First");
    EXPECT_EQ(shared.currentOwner(), a.id());
    const QPoint bottom = first.mapToGlobal(QPoint(first.width() / 2, first.height()));
    const double height = screen(0).frame.height();
    EXPECT_DOUBLE_EQ(shared.frame().midX(), bottom.x());
    // Qt counts global positions from the top, so the height minus bottom.y() gives the anchor
    // from below, and the panel's top hangs 18 points under it.
    EXPECT_DOUBLE_EQ(shared.frame().maxY(), height - bottom.y() - 18);
    a.setText("Renamed");
    // The new text is expected after another show, not from setText() alone.
    a.show();
    EXPECT_EQ(shared.text(), "Renamed");
}

// Each controller shows under an id of its own, so A's cancel is a hide by someone who no longer
// owns the panel and has no effect.
TEST_F(CustomTooltipControllerTest, EachControllerHidesOnlyItsOwnTooltip) {
    a.show();
    b.show();
    a.cancel();
    EXPECT_TRUE(shared.isShown()) << "A's cancel leaves B's tooltip";
    EXPECT_EQ(shared.text(), "Second");
    b.cancel();
    EXPECT_FALSE(shared.isShown());
    EXPECT_NE(a.id(), b.id());
}

TEST_F(CustomTooltipControllerTest, AScheduledShowWaitsItsDelayUnlessCancelledOrReplaced) {
    a.scheduleShow(0);
    EXPECT_TRUE(shared.isShown()) << "no delay: at once";
    // The delay is in seconds. The tooltip from the immediate show is taken down at once, then
    // returns after exactly 500 milliseconds.
    a.scheduleShow(0.5);
    EXPECT_FALSE(shared.isShown()) << "a new schedule hides the controller's tooltip first";
    time.advance(499ms);
    EXPECT_FALSE(shared.isShown());
    time.advance(1ms);
    EXPECT_TRUE(shared.isShown());

    a.scheduleShow(0.5);
    time.advance(300ms);
    a.cancel();
    time.advance(1s);
    EXPECT_FALSE(shared.isShown()) << "cancelled within the delay";

    a.scheduleShow(0.5);
    time.advance(300ms);
    // By the check below 600 milliseconds have passed since the first schedule but 300 since this
    // one. A first schedule left running would already have shown the tooltip.
    a.scheduleShow(0.5);
    time.advance(300ms);
    EXPECT_FALSE(shared.isShown()) << "the second schedule started the wait again";
    time.advance(200ms);
    EXPECT_TRUE(shared.isShown());
    a.cancel();

    {
        // A second controller on the same view, destroyed at the end of the block with its show
        // still pending; the second that follows would reveal a show that outlived it.
        CustomTooltipController passing{first, "Passing", platform.screens()};
        passing.scheduleShow(0.5);
    }
    time.advance(1s);
    EXPECT_FALSE(shared.isShown()) << "a controller's end ends its pending show";
}

// A view without its window has no place to anchor a tooltip, and a deleted one must be noticed by
// the controller that still refers to it. Both the direct show and the schedule without delay have
// to check this.
TEST_F(CustomTooltipControllerTest, AViewOutOfItsWindowOrGoneShowsNothing) {
    first.setParent(nullptr);
    a.show();
    EXPECT_FALSE(shared.isShown());
    auto* passing = new QWidget(&window);
    CustomTooltipController orphan{*passing, "Gone", platform.screens()};
    delete passing;
    orphan.scheduleShow(0);
    EXPECT_FALSE(shared.isShown());
}

}  // namespace
}  // namespace vell::test
