#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Log/SystemLog.h"
#include "Vell/Input/EventTap.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using Kind = EventError::Kind;

// Holds the first thread that writes a log line containing `text` inside that write, until released, so that a
// test can act while that thread is known to be there.
class LogLineHold {
public:
    explicit LogLineHold(std::string text) : state_(std::make_shared<State>()) {
        state_->text = std::move(text);
        SystemLogSink enclosing = setSystemLogSink([state = state_](const SystemLogRecord& record) {
            std::unique_lock lock(state->mutex);
            if (state->enclosing) state->enclosing(record);
            if (record.message.find(state->text) == std::string::npos || std::exchange(state->taken, true)) return;
            state->held = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
        std::lock_guard lock(state_->mutex);
        state_->enclosing = std::move(enclosing);
    }
    ~LogLineHold() {
        release();
        std::lock_guard lock(state_->mutex);
        setSystemLogSink(std::exchange(state_->enclosing, nullptr));
    }
    LogLineHold(const LogLineHold&) = delete;
    LogLineHold& operator=(const LogLineHold&) = delete;

    void awaitHeld() {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->held; });
    }
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::string text;
        SystemLogSink enclosing;
        std::mutex mutex;
        std::condition_variable changed;
        bool taken = false;
        bool held = false;
        bool released = false;
    };
    std::shared_ptr<State> state_;
};

// An item of an application on the simulated bar, and listeners at its process and at the session that note every
// copy of a mouse event reaching them.
class EventDeliveryCycleTest : public MenuBarItemManagerTest {
protected:
    EventDeliveryCycleTest() {
        for (const auto& [seen, location] :
             {std::pair{&atProcess, sim::TapLocation::process(app)}, std::pair{&atSession, sim::TapLocation::session()}}) {
            world.addTap({location, sim::TapPlacement::tailAppend, sim::TapOptions::listenOnly, kAnyMouseEventMask},
                         [seen](const Event& event, sim::TapVerdict) { seen->push_back(event); });
        }
    }

    MenuBarItem item() const {
        MenuBarItem result = itemOfWindow(windowOf(statusItem).number, frameOf(statusItem));
        result.ownerPID = app;
        result.sourcePID = app;
        return result;
    }

    // A press aimed at the item, as the click makes it: its window in every window field, its identity in the
    // user data.
    Event pressOnItem() const {
        const Rect frame = frameOf(statusItem);
        Event event = Event::mouse(EventType::leftMouseDown, {frame.midX(), frame.midY()}, MouseButton::left);
        for (const EventField field : {EventField::windowServerWindowNumber, EventField::windowUnderMousePointer,
                                       EventField::windowUnderMousePointerThatCanHandleThisEvent}) {
            event.setIntegerField(field, windowOf(statusItem).number);
        }
        event.setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(event.identity()));
        return event;
    }

    TaskHandle<void> startPost(const Event& event, EventContinuationKind kind, std::int64_t count = 1,
                               Duration timeout = 200ms) {
        return startTask(loop, manager->moves().postEvent(event, item(), kind, timeout, count));
    }

    // The waiting step of a click's cycle of one post on taps of its own.
    Task<void> awaitClickCycle(std::shared_ptr<const EventContinuationContext> context) {
        auto cells = std::make_shared<EventContinuationCells>(1);
        auto taps = manager->moves().claimTapsForCycle(EventContinuationKind::click, {context, cells});
        return manager->moves().awaitEventContinuation(context, cells, std::move(taps), false);
    }

    // How many copies of `event` reached `seen`.
    static long copiesOf(const Event& event, const std::vector<Event>& seen) {
        return std::count_if(seen.begin(), seen.end(), [&](const Event& copy) { return copy.identity() == event.identity(); });
    }

    static std::optional<Kind> failureOf(const TaskHandle<void>& handle) {
        try {
            handle.result();
        } catch (const EventError& error) {
            return error.kind();
        }
        return std::nullopt;
    }

    sim::Pid app = launch("com.example.app");
    sim::StatusItemID statusItem = addItem(app, "status", 10);
    std::vector<Event> atProcess;
    std::vector<Event> atSession;
};

TEST_F(EventDeliveryCycleTest, ACycleDeliversTheEventOncePerCountThenResumesAndLeavesNoTapBehind) {
    struct Case {
        EventContinuationKind kind;
        std::int64_t count;
        long atSession;
    };
    for (const Case c : {Case{EventContinuationKind::click, 1, 1}, Case{EventContinuationKind::click, 2, 2},
                         Case{EventContinuationKind::move, 1, 1}}) {
        atProcess.clear();
        atSession.clear();
        const Event press = pressOnItem();
        auto handle = startPost(press, c.kind, c.count);
        settle();
        ASSERT_TRUE(handle.isFinished()) << c.count;
        EXPECT_NO_THROW(handle.result());
        EXPECT_EQ(copiesOf(press, atSession), c.atSession) << "posted to the session once per count";
        ASSERT_GE(copiesOf(press, atProcess), c.atSession) << "and each reached the item's process";
        EXPECT_EQ(atProcess.front().integerField(EventField::eventTargetUnixProcessID), app);
        EXPECT_EQ(EventTap::liveTapCount(), 0u);
        EXPECT_TRUE(world.isCursorVisible());
    }
}

TEST_F(EventDeliveryCycleTest, NoExitMarkerWithinTheTimeOutTimesTheCountIsATimeOutThatCancellingTheCallerCannotShorten) {
    world.setUnresponsive(app, true);  // holds the entry marker, taps and all
    auto handle = startPost(pressOnItem(), EventContinuationKind::click, 2, 200ms);
    settle();
    handle.cancel();
    time.advance(400ms - 1ms);
    EXPECT_FALSE(handle.isFinished()) << "cancelling the caller does not cut the cycle short";
    time.advance(1ms);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(failureOf(handle), Kind::eventOperationTimeout);
    EXPECT_EQ(EventTap::liveTapCount(), 0u);
    EXPECT_TRUE(world.isCursorVisible());
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("postEvent: event wait for"))));
}

TEST_F(EventDeliveryCycleTest, ATapTheSystemCannotMakeEndsInTheTimeOutExceptTheStrayDiscardWhichIsDoneWithout) {
    struct Case {
        int failedTaps;
        std::optional<Kind> failure;
    };
    for (const Case c : {Case{1, std::nullopt}, Case{2, Kind::eventOperationTimeout}}) {
        world.faults().arm({.call = "events.createTap", .kind = sim::FaultKind::errorCode, .times = c.failedTaps});
        auto handle = startPost(pressOnItem(), EventContinuationKind::click);
        settle();
        time.advance(200ms);
        ASSERT_TRUE(handle.isFinished());
        EXPECT_EQ(failureOf(handle), c.failure) << c.failedTaps;
        EXPECT_THAT(logLines.sinceLastLook(),
                    Contains("ERROR Failed to create stray move event discard tap for " + item().logDescription() +
                             "; continuing without stray echo protection for this operation"));
    }
}

TEST_F(EventDeliveryCycleTest, StrayEchoesAreDroppedWhileAllowedElseReportedAndWithFailFastEndTheCycle) {
    struct Case {
        std::optional<PlistValue> discard;
        std::optional<PlistValue> failFast;
        std::string line;
        std::optional<Kind> failure;
    };
    const std::string itemText = item().logDescription();
    const std::string wrongWindow = "Event for " + itemText + " came back on the wrong window (got 999, expected " +
                                    std::to_string(windowOf(statusItem).number) + ")";
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, "DEBUG Discarding stray echo of " + itemText + " move event at ", std::nullopt},
        {PlistValue(1), true, "DEBUG Discarding stray echo of " + itemText + " move event at ", std::nullopt},
        {false, std::nullopt, wrongWindow, std::nullopt},
        {false, PlistValue(1), wrongWindow, Kind::eventWindowMismatch},
        {false, true, wrongWindow, Kind::eventWindowMismatch},
    };
    for (const Case& c : cases) {
        c.discard ? defaults.set("discardStrayMoveEvents", *c.discard) : defaults.remove("discardStrayMoveEvents");
        c.failFast ? defaults.set("failFastOnEventWindowMismatch", *c.failFast)
                   : defaults.remove("failFastOnEventWindowMismatch");
        // The second post of the cycle is the event itself: its echo comes back from another window 5 ms later,
        // while the entry marker of the second delivery is still on its way.
        world.faults().arm(
            {.call = "events.post", .kind = sim::FaultKind::echoEvent, .target = 999, .delay = 5ms, .times = 2});
        world.faults().arm({.call = "events.post", .kind = sim::FaultKind::delayEvent, .delay = 10ms});
        auto handle = startPost(pressOnItem(), EventContinuationKind::click, 2);
        settle();
        time.advance(10ms);
        ASSERT_TRUE(handle.isFinished());
        EXPECT_EQ(failureOf(handle), c.failure) << c.line;
        EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr(c.line)));
        world.faults().clear();
    }
}

TEST_F(EventDeliveryCycleTest, AnEchoOfAnEarlierEventIsNeverTakenForTheNextOnesEcho) {
    const Event earlier = pressOnItem();
    auto first = startPost(earlier, EventContinuationKind::click);
    settle();
    ASSERT_TRUE(first.isFinished());
    defaults.set("discardStrayMoveEvents", false);
    defaults.set("failFastOnEventWindowMismatch", true);
    const Event next = pressOnItem();
    EXPECT_NE(next.integerField(EventField::eventSourceUserData), earlier.integerField(EventField::eventSourceUserData));
    auto second = startPost(next, EventContinuationKind::click);
    Event lateEcho = earlier;
    lateEcho.setIntegerField(EventField::windowUnderMousePointer, 999);
    world.post(lateEcho, sim::TapLocation::session());
    settle();
    ASSERT_TRUE(second.isFinished());
    EXPECT_NO_THROW(second.result());
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("came back on the wrong window"))));
}
// A marker the system cannot make ends the post before anything is posted, the cursor shown again.
TEST_F(EventDeliveryCycleTest, AMarkerTheSystemCannotMakeEndsThePostBeforeAnythingIsPosted) {
    for (const int refused : {1, 2}) {  // the entry marker, then the exit marker too
        world.faults().arm({.call = "events.createEvent", .kind = sim::FaultKind::errorCode, .times = refused});
        const Event press = pressOnItem();
        auto handle = startPost(press, EventContinuationKind::click);
        settle();
        ASSERT_TRUE(handle.isFinished()) << refused;
        EXPECT_EQ(failureOf(handle), Kind::eventCreationFailure) << refused;
        EXPECT_EQ(copiesOf(press, atSession) + copiesOf(press, atProcess), 0) << refused;
        EXPECT_EQ(EventTap::liveTapCount(), 0u) << refused;
        EXPECT_TRUE(world.isCursorVisible()) << refused;
        world.faults().clear();
    }
}

// The race cancels the waiting step at any moment, also before it has installed its handler: the waiter must still
// be resumed, or the caller waits forever holding the event semaphore.
TEST_F(EventDeliveryCycleTest, AWaitCancelledBeforeItsHandlerIsInstalledStillEnds) {
    const Event press = pressOnItem();
    auto context = std::make_shared<const EventContinuationContext>(EventContinuationContext{
        press, item(), app, Event(), Event(), EventTapLocation::process(app), EventTapLocation::sessionEventTap()});
    auto handle = startTask(loop, awaitClickCycle(context));
    handle.cancel();  // before its first step runs
    settle();
    ASSERT_TRUE(handle.isFinished());
    EXPECT_THROW(handle.result(), CancellationError);
    EXPECT_EQ(EventTap::liveTapCount(), 0u);
    EXPECT_EQ(copiesOf(press, atSession), 0) << "nothing was armed";
}

// The taps may bring the exit marker back while the arming task is still inside its post of the entry marker: the
// cycle must not end, and let its taps and the event system go, before that task has.
TEST_F(EventDeliveryCycleTest, ACycleResumedWhileItsArmingTaskIsStillPostingEndsOnlyOnceThatTaskHas) {
    const Event press = pressOnItem();
    Event entry(EventType::null);
    entry.setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(entry.identity()));
    Event exit(EventType::null);
    exit.setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(exit.identity()));
    auto context = std::make_shared<const EventContinuationContext>(EventContinuationContext{
        press, item(), app, entry, exit, EventTapLocation::process(app), EventTapLocation::sessionEventTap()});
    LogLineHold hold("Posting null event to ");
    auto handle = startTask(loop, awaitClickCycle(context));
    loop.runUntilIdle();
    hold.awaitHeld();  // the taps are on; the arming task is about to hand the entry marker over
    world.post(entry, sim::TapLocation::process(app));  // and the system already carries it
    loop.runUntilIdle();
    ASSERT_EQ(copiesOf(press, atSession), 1) << "the cycle went round and its exit marker came back";
    EXPECT_FALSE(handle.isFinished()) << "the cycle waits for its arming task";
    hold.release();
    settle();
    ASSERT_TRUE(handle.isFinished());
    EXPECT_NO_THROW(handle.result());
    EXPECT_EQ(EventTap::liveTapCount(), 0u);
}

}  // namespace
}  // namespace vell::test
