/*
 * Tests the panel that puts the bar on the screen: where its window goes, what it asks of the
 * application over time, and what closes or moves it. The fixture sets up the panel with a test
 * host that records each request as a line of text, and compares the panel's state with the window
 * that the simulated window server lists. Time is advanced by hand and the windows are settled
 * after each step, so delayed work can be pinned to the millisecond. Positions cross between
 * AppKit's coordinates, with y growing upwards, and the window server's, with y growing downwards.
 */
#include "Platform/Coding/Json.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/Windowing/WindowLayer.h"
#include "Vell/ZelBar/Views/ZelBarItemClickView.h"
#include "Vell/ZelBar/Views/ZelBarPanel.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/ZelBar/ZelBarTestHost.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

#include <fstream>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The panel on the simulated MacBook, bound to the process with the window layer showing its window on the window
// server, set up with an application that has two hidden items and places the bar right-aligned; the pointer rests
// in the middle of the screen.
class ZelBarPanelTest : public sim::test::SimulatedMacTest {
protected:
    // The host gets its location and items before setUp() hands it to the panel. The pointer at
    // (756, 491) is half of the 1512 by 982 screen, and the hotkey test relies on it.
    ZelBarPanelTest() {
        host->display.zelBarLocation = ZelBarLocation::rightAligned;
        host->items.current.displayID = builtIn;
        host->items.current.storage[MenuBarSectionName::hidden] = {zelBarTestItem("Alpha", 501, 70),
                                                                   zelBarTestItem("Beta", 502, 70)};
        world.warpPointer({756, 491});
        panel.setUp(host);
        settleWindows();
    }
    // Closes the panel and settles while the binding and the window layer still exist, as members
    // are destroyed only after this body.
    ~ZelBarPanelTest() override {
        panel.close();
        settleWindows();
    }

    // Qt's events and the simulated Mac's work can each give rise to more of the other, so one
    // pass may not be enough to bring a window change through.
    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
        }
    }
    // Settles after showing, so the window is listed by the time this returns. A test that needs
    // the show's work still pending has to call panel.show() itself.
    void show(MenuBarSectionName section = MenuBarSectionName::hidden, bool byHotkey = false,
              std::optional<sim::DisplayID> display = std::nullopt) {
        panel.show(section, screenOf(display.value_or(builtIn)), byHotkey);
        settleWindows();
    }
    void advance(Duration duration) {
        time.advance(duration);
        settleWindows();
    }
    // Matches the owner, the title and being on screen, so a closed bar gives nullptr even if its
    // window still exists. The pointer belongs to the simulated world; ask again after a change
    // instead of keeping it.
    const sim::Window* listedBar() const {
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* window = world.windows().find(number);
            if (window->owner == vellPid() && window->title == "Vell Bar" && window->onScreen) return window;
        }
        return nullptr;
    }
    // The height about which y is flipped when converting between the two coordinate systems. It
    // is the built-in screen's even when the bar is on another display.
    double primaryHeight() { return screenOf(builtIn).frame.height(); }
    // What the refresh asked since the last look, without the show's own preparation.
    std::vector<std::string> refreshSteps() {
        std::vector<std::string> steps;
        for (const std::string& step : host->asked) {
            if (!step.starts_with("prepare")) steps.push_back(step);
        }
        host->asked.clear();
        return steps;
    }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    // The navigation state is built from these defaults, so they have to be declared ahead of it.
    FreshStandardDefaults standard;
    AppNavigationState navigation{standard.defaults()};
    WindowCapture windowCapture{platform.screenCapture()};
    std::shared_ptr<ZelBarTestHost> host = std::make_shared<ZelBarTestHost>();
    // Declared after the things it is given, so it is destroyed before them. The name "Vell" is
    // what makes the window's title "Vell Bar", which listedBar() looks for.
    ZelBarPanel panel{{navigation, platform, windowCapture, "Vell"}};
    CategoryLogLines lines{"ZelBarPanel"};
};

// Follows one show and close through three views of the same state: the panel, the listed window
// and the navigation flag.
TEST_F(ZelBarPanelTest, AShownBarIsAWindowOfItsContentsSizeBelowTheMenuBarUntilItCloses) {
    show();
    const sim::Window* window = listedBar();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->level, 25);
    EXPECT_TRUE(window->preventsActivation) << "a click acts without activating the application";
    EXPECT_EQ(window->collectionBehavior, 338u);
    EXPECT_TRUE(window->image) << "the window shows its own pixels";
    EXPECT_TRUE(window->hasShadow);

    const Rect frame = panel.frame();
    // Taking direct children only finds the content widget itself and not one nested inside it;
    // the window's size must equal this widget's size hint.
    const QWidget* content = panel.window()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(frame.size, (Size{static_cast<double>(content->sizeHint().width()),
                                static_cast<double>(content->sizeHint().height())}))
        << "the content's size";
    EXPECT_GT(frame.width(), 48) << "two pictures wide";
    const Screen screen = screenOf(builtIn);
    // On the 1512-point screen the bar's right edge is at 1512 - 24 = 1488.
    EXPECT_EQ(frame.maxX(), screen.frame.maxX() - 24) << "right-aligned";
    // In AppKit's coordinates the top of the visible frame is the lower edge of the menu bar, so
    // subtracting 1 moves the bar down.
    EXPECT_EQ(frame.maxY(), screen.visibleFrame.maxY() - 1) << "one point below the menu bar";
    EXPECT_EQ(window->bounds, appKitToWindowServer(frame, primaryHeight()));
    EXPECT_EQ(panel.currentSection(), MenuBarSectionName::hidden);
    EXPECT_TRUE(navigation.isZelBarPresented.get());

    panel.close();
    settleWindows();
    EXPECT_EQ(listedBar(), nullptr);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.currentSection());
    EXPECT_FALSE(navigation.isZelBarPresented.get());
    EXPECT_EQ(panel.frame(), frame) << "where it last was";
}

// Pins the refresh in time: "rehide" at once, nothing up to 499 ms, then at 500 ms the caching
// followed by the recapture. ElementsAre also fixes that order.
TEST_F(ZelBarPanelTest, EachShowPutsShownItemsBackAtOnceAndRecapturesTheSectionHalfASecondLater) {
    show(MenuBarSectionName::alwaysHidden);
    EXPECT_THAT(host->asked, Contains("prepare alwaysHidden " + std::to_string(builtIn)));
    EXPECT_THAT(refreshSteps(), ElementsAre("rehide"));
    advance(499ms);
    EXPECT_THAT(refreshSteps(), IsEmpty());
    advance(1ms);
    EXPECT_THAT(refreshSteps(), ElementsAre("cache", "recapture alwaysHidden " + std::to_string(builtIn)));
    EXPECT_TRUE(panel.cacheTask().isFinished());
}

// The first refresh would be due at 500 ms and the second, started at 200 ms, at 700 ms. The clock
// runs to 1200 ms, so a refresh that had not been cancelled would leave a second "cache" in the
// record.
TEST_F(ZelBarPanelTest, ASecondShowOrACloseCancelsTheRefreshUnderWay) {
    show();
    advance(200ms);
    show();
    advance(1s);
    EXPECT_THAT(refreshSteps(), ElementsAre("rehide", "rehide", "cache", "recapture hidden " + std::to_string(builtIn)))
        << "only the second show's refresh runs to its end";

    show();
    advance(300ms);
    // Closed at 300 ms, before the half second is up, so the step that ran at once is the only one
    // recorded.
    panel.close();
    advance(1s);
    EXPECT_THAT(refreshSteps(), ElementsAre("rehide"));
}

// Gone right after a show, the panel leaves the show's colour sample undone, and its refresh, as when cancelled,
// only puts the shown items back.
TEST_F(ZelBarPanelTest, APanelGoneWithAShowsWorkPendingLeavesItUndone) {
    // A panel of its own beside the fixture's, shown without settling so that its work is still
    // queued when it is destroyed. Advancing afterwards would run anything that still reached for
    // the panel.
    auto gone = std::make_unique<ZelBarPanel>(ZelBarPanel::Dependencies{navigation, platform, windowCapture, "Vell"});
    gone->setUp(host);
    gone->show(MenuBarSectionName::hidden, screenOf(builtIn), false);
    gone.reset();
    advance(1s);
    EXPECT_THAT(refreshSteps(), ElementsAre("rehide"));
    EXPECT_EQ(listedBar(), nullptr);
}

TEST_F(ZelBarPanelTest, AScreenChangeClosesTheBarOnlyOnceTheShowIsASecondOld) {
    // Stands in for the application: the panel asks the host to hide the section, and the host
    // answers by closing the panel. Without this, the request would be recorded but the bar would
    // stay.
    host->onHideSection = [this](MenuBarSectionName) { panel.close(); };
    show();
    advance(500ms);
    // Attaching a display 500 ms after the show counts as a screen change but comes too early.
    // Detaching it at 1500 ms is the same kind of change, past the one-second limit.
    const sim::DisplayID second = world.attachDisplay(plainDisplay(1000));
    settleWindows();
    EXPECT_TRUE(panel.isPresented()) << "too soon after the show";
    EXPECT_THAT(host->asked, Not(Contains("hide hidden")));

    advance(1s);
    world.detachDisplay(second);
    settleWindows();
    EXPECT_THAT(host->asked, Contains("hide hidden"));
    EXPECT_FALSE(panel.isPresented());
    EXPECT_EQ(listedBar(), nullptr);
}

TEST_F(ZelBarPanelTest, AShowOnAnotherDisplayResetsTheColourAndSaysSoTheFirstShowDoesNot) {
    sim::DisplayDescription wideDescription = plainDisplay(2560);
    wideDescription.size.height = 1440;
    const sim::DisplayID wide = world.attachDisplay(wideDescription);
    settleWindows();
    // Drops what was logged while the display was being attached, so the size check below counts
    // the lines of the show alone.
    lines.sinceLastLook();
    show();
    const std::vector<std::string> first = lines.sinceLastLook();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_THAT(first[0], HasSubstr("NOTICE show: screen=" + std::to_string(builtIn) +
                                    " backingScaleFactor=2.0 hasNotch=true menuBarHeight="));
    EXPECT_THAT(first[0], HasSubstr(" frame=(0.0, 0.0, 1512.0, 982.0) visibleFrame=(0.0, 0.0, 1512.0, "));

    // Set to false so that the logged value can be told from the host's earlier one.
    host->warmCache = false;
    show(MenuBarSectionName::hidden, false, wide);
    EXPECT_THAT(lines.sinceLastLook(), Contains("NOTICE show: display " + std::to_string(builtIn) + " → " +
                                                std::to_string(wide) + "; warmCache=false"));
    EXPECT_FALSE(panel.colorManager().windowImage) << "the old display's capture is gone";
    // A repeated show on the display the bar is already on must not report a change.
    show(MenuBarSectionName::hidden, false, wide);
    EXPECT_THAT(lines.sinceLastLook(), Not(Contains(HasSubstr("show: display")))) << "the same display again";
}

// Shows three times with the pointer in place: by hotkey without the setting, by hotkey with it,
// and by click with the setting still on. The last has to drop the override left by the second.
TEST_F(ZelBarPanelTest, AShowByHotkeyFollowsThePointerOnlyWithTheSettingAndTheNextClickShowDoesNot) {
    show(MenuBarSectionName::hidden, true);
    EXPECT_FALSE(panel.hotkeyLocationOverride());
    EXPECT_EQ(panel.frame().maxX(), 1512 - 24);

    host->locationOnHotkey = true;
    show(MenuBarSectionName::hidden, true);
    EXPECT_TRUE(panel.hotkeyLocationOverride());
    // Flipping y gives 982 - 491 = 491, the same number, because the pointer is at the middle of
    // the screen. The half-point tolerance admits a frame whose odd width or height puts its
    // centre between whole points.
    const Point pointer = windowServerToAppKit(Point{756, 491}, primaryHeight());
    EXPECT_NEAR(panel.frame().midX(), pointer.x, 0.5);
    EXPECT_NEAR(panel.frame().midY(), pointer.y, 0.5);

    show(MenuBarSectionName::hidden, false);
    EXPECT_FALSE(panel.hotkeyLocationOverride());
    EXPECT_EQ(panel.frame().maxX(), 1512 - 24) << "the display's location again";
}

// Makes the same drag twice, first from a picture and then from the background, so the starting
// point is the only difference between staying and moving.
TEST_F(ZelBarPanelTest, ThePersonMovesTheBarByDraggingItsBackgroundButNotByDraggingAPicture) {
    show();
    std::vector<const ZelBarItemClickView*> pictures;
    for (const QWidget* widget : panel.window()->findChildren<QWidget*>()) {
        if (const auto* picture = dynamic_cast<const ZelBarItemClickView*>(widget)) pictures.push_back(picture);
    }
    ASSERT_EQ(pictures.size(), 2u);
    const auto globalPoint = [](const QWidget& widget, QPoint local) {
        const QPoint global = widget.mapToGlobal(local);
        return Point{static_cast<double>(global.x()), static_cast<double>(global.y())};
    };
    // The clock moves one moment at a time and the windows settle in between, so the panel handles
    // each pointer event before the next arrives.
    const auto drag = [this](Point from, double across, double down) {
        world.dragPointer(from, {from.x + across, from.y + down}, 10, {});
        // The hand's press, ten drags and release, a moment apart.
        for (int moment = 0; moment < 12; ++moment) advance(sim::World::kHandMoment);
    };

    // One point in from the left edge, half way down. The loop makes sure that neither picture
    // reaches there, or the second drag would test the wrong thing.
    const QPoint edge(1, panel.window()->height() / 2);
    for (const ZelBarItemClickView* picture : pictures) {
        ASSERT_FALSE(picture->rect().contains(picture->mapFrom(panel.window(), edge))) << "the edge is background";
    }
    const Point onPicture = globalPoint(*pictures.front(), pictures.front()->rect().center());

    const Rect placed = panel.frame();
    drag(onPicture, -120, 40);
    EXPECT_EQ(panel.frame(), placed) << "a drag from a picture is the picture's";

    drag(globalPoint(*panel.window(), edge), -120, 40);
    const Rect moved = panel.frame();
    // Dragging 40 down the screen lowers minY by 40 in AppKit's coordinates, while x has the same
    // direction in both systems.
    EXPECT_EQ(moved.origin, (Point{placed.minX() - 120, placed.minY() - 40})) << "AppKit's y grows upwards";
    EXPECT_EQ(moved.size, placed.size);
    EXPECT_EQ(listedBar()->bounds, appKitToWindowServer(moved, primaryHeight()));
    EXPECT_TRUE(panel.isPresented()) << "the bar stays shown where the person put it";
}

// Reads the catalogue out of the built application, so that has to be built first. A missing file
// or key makes the parser or at() throw, which fails the test.
TEST(ZelBarPanelTitleTest, TheBarsTitleIsInTheCatalogueForTranslators) {
    std::ifstream file(test::builtApplication() / "Contents/Resources/Localizable.xcstrings");
    const auto strings = nlohmann::json::parse(file).at("strings");
    ASSERT_TRUE(strings.contains("%@ Bar"));
    EXPECT_THAT(strings.at("%@ Bar").at("comment").get<std::string>(), HasSubstr("The placeholder is the application's name."));
}

TEST_F(ZelBarPanelTest, WithoutTheApplicationAShowDoesNothingAndACloseLeavesTheNavigationAlone) {
    // Lets go of the fixture's reference, after which the panel, though set up earlier, finds no
    // application to work with.
    host.reset();
    show();
    EXPECT_FALSE(panel.isPresented());
    EXPECT_EQ(listedBar(), nullptr);
    // Set by hand because the show did nothing. If close() still acted without the application, it
    // would turn this back to false.
    navigation.isZelBarPresented.set(true);
    panel.close();
    EXPECT_TRUE(navigation.isZelBarPresented.get());
}

}  // namespace
}  // namespace vell::test
