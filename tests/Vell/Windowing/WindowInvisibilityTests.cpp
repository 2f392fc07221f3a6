/*
 * Checks two waits for a window to stop being visible, one open-ended and one with a time limit.
 * Each test starts a wait as a task on the fixture's loop, then hides, closes or destroys the
 * window, cancels the task or advances virtual time, and asks isOver, which lets the loop run
 * before it answers.
 */
#include "Vell/Windowing/WindowInvisibility.h"

#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace vell {
namespace {

using namespace std::chrono_literals;

class WindowInvisibilityTest : public test::VirtualTimeFixture {
protected:
    WindowInvisibilityTest() { window->show(); }

    // Runs what is ready and tells whether the wait is over.
    bool isOver(const TaskHandle<void>& wait) {
        time.runUntilIdle();
        return wait.isFinished();
    }

    QApplication& application = test::offscreenApplication();
    // Held by pointer so that a test can destroy the window in the middle of a wait. It comes
    // after the application, which a widget needs.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(WindowInvisibilityTest, AHiddenWindowEndsTheWaitAtOnce) {
    window->hide();
    EXPECT_TRUE(isOver(startTask(loop, waitUntilInvisible(*window, 200ms))));
    EXPECT_TRUE(isOver(startTask(loop, waitForInvisible(*window))));
}

TEST_F(WindowInvisibilityTest, AWindowThatStaysVisibleEndsTheWaitAfterTheTimeLimitNotLater) {
    const auto wait = startTask(loop, waitUntilInvisible(*window, 200ms));
    // 199 ms must not be enough and the one after it, making 200, must be.
    time.advance(199ms);
    EXPECT_FALSE(isOver(wait));
    time.advance(1ms);
    EXPECT_TRUE(isOver(wait));

    window->hide();  // the observation has ended: nothing is left to resume
    window->show();
    window->hide();
    time.runUntilIdle();
}

TEST_F(WindowInvisibilityTest, AWindowThatClosesWithinTheTimeLimitEndsTheWaitAtTheClose) {
    const auto wait = startTask(loop, waitUntilInvisible(*window, 200ms));
    time.advance(50ms);
    EXPECT_FALSE(isOver(wait));
    window->close();
    EXPECT_TRUE(isOver(wait)) << "without waiting out the time limit: the sleep is cancelled";
}

TEST_F(WindowInvisibilityTest, ShowingAgainBeforeTheWaiterRunsResumesItOnce) {
    const auto wait = startTask(loop, waitForInvisible(*window));
    // This also runs the task up to the point where it waits, so the changes below meet a wait
    // under way.
    EXPECT_FALSE(isOver(wait));
    window->hide();
    window->show();
    // Three changes come before the loop runs again; the second hide finds the wait already
    // resumed and must not resume it again.
    window->hide();
    EXPECT_TRUE(isOver(wait));
}

TEST_F(WindowInvisibilityTest, TheWaitEndsWhenTheWindowIsDestroyed) {
    const auto wait = startTask(loop, waitForInvisible(*window));
    EXPECT_FALSE(isOver(wait));
    window.reset();
    EXPECT_TRUE(isOver(wait));
}

TEST_F(WindowInvisibilityTest, CancellingTheWaitingTaskEndsTheWait) {
    auto wait = startTask(loop, waitForInvisible(*window));
    EXPECT_FALSE(isOver(wait));
    wait.cancel();
    EXPECT_TRUE(isOver(wait));
    // A cancelled wait ends as an ordinary return, with no exception for the caller to handle.
    EXPECT_NO_THROW(wait.result());

    auto cancelledFirst = startTask(loop, waitForInvisible(*window));
    cancelledFirst.cancel();  // before the task has run at all
    EXPECT_TRUE(isOver(cancelledFirst)) << "a cancellation that comes before the wait suspends still ends it";

    auto limited = startTask(loop, waitUntilInvisible(*window, 200ms));
    EXPECT_FALSE(isOver(limited));
    limited.cancel();
    EXPECT_TRUE(isOver(limited));
}

}  // namespace
}  // namespace vell
