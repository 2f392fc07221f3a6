/*
 * Exercises a click on the bar's item from mouse event to forwarded request. The first tests feed
 * Qt mouse events to a click view while a simulated pointer and clock decide whether press and
 * release make a click. The others run the forwarding against a ZelBarTestHost, whose `asked` list
 * and the captured log show which requests were made and in what order. Time moves only when a
 * test advances it, and settle() must run before the results of forwarding are read.
 */
#include "Platform/PlatformBinding.h"
#include "Vell/ZelBar/Views/ZelBarItemClickView.h"
#include "Vell/ZelBar/ZelBarClickForwarding.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/ZelBar/ZelBarTestHost.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QMouseEvent>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both limits are exclusive: 499ms counts and 500ms does not, and a distance of exactly 5 points
// is already too far. The distance is the straight line: (103, 104) is 3 and 4 away, so 5, and
// fails, while (102.8, 102.8) is about 3.96 away and passes although its two offsets add up to
// 5.6.
TEST(ZelBarPressRecordTest, AReleaseCountsOnlySoonAfterThePressAndNearIt) {
    // A press at 10 seconds rather than 0 makes sure the held time is a difference; the release's
    // own time would be far over the limit in every case.
    const ContinuousInstant pressed{std::chrono::seconds(10)};
    const ZelBarItemClickView::PressRecord record{pressed, {100, 100}};
    const struct {
        Duration held;
        Point release;
        bool counts;
    } cases[] = {
        {0ms, {100, 100}, true},
        {499ms, {100, 100}, true},
        {500ms, {100, 100}, false},
        {2s, {100, 100}, false},
        {100ms, {104, 100}, true},
        {100ms, {102.8, 102.8}, true},
        {100ms, {103, 104}, false},
        {100ms, {95, 100}, false},
        {100ms, {100, 140}, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.held.count()) + " at " + std::to_string(testCase.release.x) + ", " +
                     std::to_string(testCase.release.y));
        EXPECT_EQ(record.isClickReleasedAt(pressed + testCase.held, testCase.release), testCase.counts);
    }
}

// A click view of a picture in a window on the simulated MacBook, its two clicks noted; the pointer is where the
// window server has it.
class ZelBarClickViewTest : public sim::test::SimulatedMacTest {
protected:
    ZelBarClickViewTest() {
        view.setGeometry(0, 0, 24, 24);
        world.warpPointer({410, 310});
    }

    // The event carries the same positions whatever the pointer does, so a test that moves the
    // pointer shows that the view measures by the window server's pointer and not by the event.
    void send(QEvent::Type type, Qt::MouseButton button) {
        // Qt's convention: the held buttons include the one being pressed, but no longer the one
        // being released.
        QMouseEvent event(type, QPointF(10, 10), QPointF(410, 310), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        // Delivery is synchronous, so the event may live on the stack and `clicks` can be checked
        // without settling.
        QCoreApplication::sendEvent(&view, &event);
    }

    // Members are built in this order: Qt needs its application object before any widget, and
    // `clicks` has to exist before the view whose callbacks fill it.
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    std::vector<std::string> clicks;
    ZelBarItemClickView view{{0.5, [this] { clicks.push_back("left"); }, [this] { clicks.push_back("right"); }, {}},
                             platform.screens()};
};

TEST_F(ZelBarClickViewTest, EachButtonsReleaseIsMeasuredFromItsOwnPressWhereverThePointerWent) {
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    world.warpPointer({413, 313});
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_THAT(clicks, ElementsAre("left")) << "4.2 points away";

    // The right press is recorded at (413, 313), so a release at (413, 318) is exactly 5 points
    // away and just fails.
    send(QEvent::MouseButtonPress, Qt::RightButton);
    world.warpPointer({413, 318});
    send(QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_THAT(clicks, ElementsAre("left")) << "5 points from the right press";

    send(QEvent::MouseButtonPress, Qt::RightButton);
    time.advance(500ms);
    send(QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_THAT(clicks, ElementsAre("left")) << "held half a second";

    // No new left press came: the first is 500ms old and about 8.5 points from the pointer, so
    // this release fails on both limits.
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_THAT(clicks, ElementsAre("left")) << "the left press is long past";
    send(QEvent::MouseButtonPress, Qt::RightButton);
    send(QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_THAT(clicks, ElementsAre("left", "right"));
}

// Until a press comes, the record holds the view's creation time and (0, 0). The release at (2, 2)
// is about 2.8 points away with no virtual time passed, so it counts.
TEST_F(ZelBarClickViewTest, AReleaseWithoutAPressIsMeasuredFromTheViewsMaking) {
    world.warpPointer({2, 2});
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_THAT(clicks, ElementsAre("left")) << "near (0, 0) just after the view was made";
}

// The forwarding of a click on Alpha's picture in the bar on the MacBook, the test playing the application.
class ZelBarClickForwardingTest : public sim::test::SimulatedMacTest {
protected:
    void leftClick() {
        ZelBarClickForwarding::leftClick(host, target);
        settle();
    }
    void rightClick() {
        ZelBarClickForwarding::rightClick(host, target);
        settle();
    }
    // Alpha is on screen under a new window.
    void alphaOnScreen() {
        // Beta comes first and Alpha's window is 901, not the target's 501, so neither taking the
        // first item nor comparing window IDs would find the right one.
        host->onScreen = {zelBarTestItem("Beta", 900, 70), zelBarTestItem("Alpha", 901, 70)};
        host->windowsOnDisplays = {900, 901};
    }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    std::shared_ptr<ZelBarTestHost> host = std::make_shared<ZelBarTestHost>();
    const ZelBarClickForwarding::Target target{zelBarTestItem("Alpha", 501, 70), MenuBarSectionName::hidden, builtIn};
    // Each sinceLastLook() returns just the lines logged after the call before it, so every check
    // starts afresh.
    CategoryLogLines lines{"ZelBar.ItemView"};
};

TEST_F(ZelBarClickForwardingTest, AnItemOnScreenOnceTheBarHasClosedIsClickedWhereItIs) {
    alphaOnScreen();
    leftClick();
    EXPECT_THAT(host->asked, ElementsAre("hide hidden", "bar gone", "enumerate " + std::to_string(builtIn),
                                         "click 901 button 0"))
        << "found by its tag and process though its window changed; no temporary show";
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG leftClick: user clicked " + target.item.logDescription(),
                                                   "DEBUG leftClick: ✓ completed in 0ms (on-screen path)"));

    host->asked.clear();
    rightClick();
    EXPECT_THAT(host->asked, ElementsAre("hide hidden", "bar gone", "enumerate " + std::to_string(builtIn),
                                         "click 901 button 1"));
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty()) << "a right click in place says nothing";
}

// Each case breaks one condition for a click in place: the item is listed, its process is 70, and
// its window is on a display. The temporary show is then asked for the target's own window 501,
// not for 901.
TEST_F(ZelBarClickForwardingTest, AnItemNotFoundOnScreenIsShownForAWhileAndClickedPromptly) {
    const struct {
        std::string name;
        std::vector<MenuBarItem> onScreen;
        std::vector<WindowID> onDisplays;
    } cases[] = {
        {"its application quit", {zelBarTestItem("Beta", 900, 70)}, {900}},
        {"another process's item of that name", {zelBarTestItem("Alpha", 901, 71)}, {901}},
        {"its window on no display", {zelBarTestItem("Alpha", 901, 70)}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        host->asked.clear();
        host->onScreen = testCase.onScreen;
        host->windowsOnDisplays = testCase.onDisplays;
        leftClick();
        EXPECT_THAT(host->asked,
                    ElementsAre("hide hidden", "bar gone", "enumerate " + std::to_string(builtIn),
                                "temporarily show 501 button 0 on " + std::to_string(builtIn) + " promptly"));
        EXPECT_THAT(lines.sinceLastLook(),
                    ElementsAre("DEBUG leftClick: user clicked " + target.item.logDescription(),
                                "DEBUG leftClick: completed in 0ms (temp-show path, result=movedAndClicked)"));
    }
    // The last case's state still holds, so the right click takes the temporary-show path too, and
    // logs only its result.
    host->temporaryShowResult = TemporaryShowResult::movedButClickFailed;
    rightClick();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG rightClick: temp-show result=movedButClickFailed"));
}

TEST_F(ZelBarClickForwardingTest, AFailedClickInPlaceIsLoggedAndNotFollowedByATemporaryShow) {
    alphaOnScreen();
    host->clickError = EventError(EventError::Kind::itemResponseTimeout, zelBarTestItem("Alpha", 901, 70));
    // The log names the item by the target's description, while the error is about the window
    // found on screen, 901.
    const std::string failure = target.item.logDescription() + ": " + host->clickError->description();
    leftClick();
    // The click being the last request proves that no temporary show followed the error.
    EXPECT_EQ(host->asked.back(), "click 901 button 0");
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG leftClick: user clicked " + target.item.logDescription(),
                                                   "ERROR leftClick: failed for " + failure));
    rightClick();
    EXPECT_EQ(host->asked.back(), "click 901 button 1");
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("ERROR rightClick: failed for " + failure));
}

TEST_F(ZelBarClickForwardingTest, ABarThatStaysVisibleHoldsTheClickBackForAFifthOfASecond) {
    // Nothing hides this widget, since the host only notes the hide request, so the wait can end
    // only by its timeout: still pending at 199ms, over at 200ms.
    QWidget bar;
    bar.show();
    host->barWindow = &bar;
    alphaOnScreen();
    leftClick();
    time.advance(199ms);
    settle();
    EXPECT_THAT(host->asked, ElementsAre("hide hidden"));
    time.advance(1ms);
    settle();
    EXPECT_THAT(host->asked, ElementsAre("hide hidden", "bar gone", "enumerate " + std::to_string(builtIn),
                                         "click 901 button 0"));
    EXPECT_EQ(lines.sinceLastLook().back(), "DEBUG leftClick: ✓ completed in 200ms (on-screen path)");
}

TEST_F(ZelBarClickForwardingTest, TwoQuickClicksForwardEachAndAGoneApplicationTakesNone) {
    alphaOnScreen();
    ZelBarClickForwarding::Target beta = target;
    beta.item = zelBarTestItem("Beta", 502, 70);
    const ZelBarItemViewModel::Actions alphaActions = ZelBarClickForwarding::actions(host, target);
    const ZelBarItemViewModel::Actions betaActions = ZelBarClickForwarding::actions(host, beta);
    // Both clicks start before anything settles, so the second must not cancel the first. The
    // superset match leaves the order of the interleaved requests open.
    alphaActions.leftClick();
    betaActions.leftClick();
    settle();
    EXPECT_THAT(host->asked, ::testing::IsSupersetOf({std::string("click 901 button 0"), std::string("click 900 button 0")}));

    lines.sinceLastLook();
    // This drops the application while the actions are still held. If they kept it alive, the left
    // click would log its "user clicked" line.
    host.reset();
    alphaActions.leftClick();
    alphaActions.rightClick();
    settle();
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
