/*
 * Tests the item manager's whole click, from the call to the reaction it returns or the EventError
 * it throws. With the setting on, a left click is first pressed through accessibility, and a
 * synthetic click follows only if that press fails and nothing reacts; otherwise synthetic events
 * are posted directly. Synthetic attempts use the event semaphore, the HID event state, the
 * pointer and the failure ledger, so the tests check what state these are left in after success,
 * failure and cancellation. Time is virtual: settle() runs what is ready, while timers need the
 * test to move time on.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/ItemManager/Clicks/ClickButton.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "tests/Vell/ItemManager/ClickFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using Kind = EventError::Kind;

TEST(ClickButtonTest, EachButtonValueHasItsLogNameEventTypesAndPostedButton) {
    struct Case {
        std::uint32_t button;
        std::string_view logName;
        EventType down;
        EventType up;
        MouseButton posted;
    };
    // The 7 shows what happens beyond the three known buttons: it gets the same events and posted
    // button as 2, and only the log name tells them apart.
    const std::vector<Case> cases = {
        {0, "left mouse button", EventType::leftMouseDown, EventType::leftMouseUp, MouseButton::left},
        {1, "right mouse button", EventType::rightMouseDown, EventType::rightMouseUp, MouseButton::right},
        {2, "center mouse button", EventType::otherMouseDown, EventType::otherMouseUp, MouseButton::center},
        {7, "unknown mouse button", EventType::otherMouseDown, EventType::otherMouseUp, MouseButton::center},
    };
    for (const Case& c : cases) {
        const ClickButton button = ClickButton::forButton(c.button);
        EXPECT_EQ(button.logName, c.logName) << c.button;
        EXPECT_EQ(button.down, c.down) << c.button;
        EXPECT_EQ(button.up, c.up) << c.button;
        EXPECT_EQ(button.posted, c.posted) << c.button;
    }
}

TEST_F(ClickTest, ALeftClickPressedThroughAccessibilityPostsNoMouseEventAndLeavesTheHIDEventsAlone) {
    auto handle = startClick(item());
    settle();
    // Checked while the click is still under way as well as by its outcome, since a disabling that
    // was later undone would be harder to notice at the end.
    EXPECT_FALSE(hidEvents.disableCount()) << "never disabled";
    runUntilFinished(handle);
    EXPECT_EQ(handle.result().kind, Reaction::Kind::newWindow);
    EXPECT_EQ(world.openMenuItem(), statusItem);
    // Looks only for events that carry the synthetic click's source state, so mouse events from
    // another source would not fail the test.
    EXPECT_TRUE(std::none_of(atProcess.begin(), atProcess.end(), [](const Event& event) {
        return event.integerField(EventField::eventSourceStateID) == 1;  // the synthetic click's source
    }));
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG Activated " + item().logDescription() + " via AX click delivery"));
    EXPECT_EQ(linesStartingWith(lines, "INFO Clicking "), 0);
}

TEST_F(ClickTest, APressThatWorksButShowsNothingEndsTheClickWithoutASyntheticOne) {
    // Unlike the fixture's item, this one has no menu, so a press succeeds without opening any
    // window.
    sim::StatusItemDescription withoutMenu;
    withoutMenu.autosaveName = "plain";
    withoutMenu.length = 30;
    const sim::StatusItemID plain = world.createStatusItem(app, withoutMenu);
    auto handle = startClick(item(plain));
    runUntilFinished(handle);
    // A press that reported success is final even when nothing is seen. The item may have acted
    // already, and a synthetic click would then trigger it twice.
    EXPECT_EQ(handle.result(), Reaction::noReaction());
    EXPECT_EQ(linesStartingWith(logLines.sinceLastLook(), "INFO Clicking "), 0);
}

TEST_F(ClickTest, AFailedPressIsFollowedByASyntheticClickOnlyWhenNothingReacted) {
    // Nothing reacts: the synthetic click follows and opens the menu.
    world.faults().arm({.call = "accessibility.performAction", .kind = sim::FaultKind::errorCode});
    // The fault fails the press without carrying it out, so the wait for a reaction runs out and
    // the click falls back.
    auto fallenBack = startClick(item());
    runUntilFinished(fallenBack);
    EXPECT_EQ(fallenBack.result().kind, Reaction::Kind::newWindow);
    auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG AX activation failed (ActivationError.actionFailed), falling back to "
                                "synthetic click"));
    EXPECT_THAT(lines, Contains("INFO Clicking " + item().logDescription() + " with left mouse button"));
    EXPECT_EQ(eventsOfType(EventType::leftMouseDown), 1);
    // Also empties the recorded events and log lines, which the checks on the second half rely on.
    closeOpenMenu();

    // The application opens a window a moment after its press reported failure: no click on top of it.
    world.faults().arm({.call = "accessibility.performAction", .kind = sim::FaultKind::errorCode});
    auto reacted = startClick(item());
    // The world and the process are parameters, not captures: the lambda object is gone after this
    // statement, while a coroutine keeps its parameters in its own frame until it ends.
    auto opening = startTask(loop, [](sim::World& world, sim::Pid app) -> Task<void> {
        // 100 ms is too late for the check made right after the press, but within the quarter
        // second that the click goes on watching for a reaction.
        co_await sleep(100ms);
        world.openWindow(app, std::nullopt, makeRect(600, 40, 200, 100), {.level = windowLevels::popUpMenu});
    }(world, app));
    runUntilFinished(reacted);
    EXPECT_EQ(reacted.result().kind, Reaction::Kind::newWindow);
    lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG AX activation reported ActivationError.actionFailed but " +
                                item().logDescription() + " reacted; not clicking on top of it"));
    EXPECT_EQ(linesStartingWith(lines, "INFO Clicking "), 0);
    EXPECT_TRUE(atProcess.empty());
}

TEST_F(ClickTest, ADeliveredClickIsOneMouseDownAndTwoMouseUpsAimedAtTheItemsWindowWithItsOwnIdentities) {
    struct Case {
        std::uint32_t button;
        bool axSetting;
        EventType down;
        EventType up;
    };
    // A right or centre click never takes the accessibility path, nor a left one with the setting off.
    for (const Case c : {Case{1, true, EventType::rightMouseDown, EventType::rightMouseUp},
                         Case{7, true, EventType::otherMouseDown, EventType::otherMouseUp},
                         Case{0, false, EventType::leftMouseDown, EventType::leftMouseUp}}) {
        // The first two cases leave the setting on, so it is the button alone that keeps them off
        // the accessibility path. Only the left click needs it switched off.
        useAXClickDelivery(c.axSetting);
        atProcess.clear();
        const Point pointer = world.pointer();
        auto handle = startClick(item(), c.button);
        runUntilFinished(handle);
        EXPECT_NO_THROW(handle.result());
        ASSERT_EQ(eventsOfType(c.down), 1) << c.button;
        ASSERT_EQ(eventsOfType(c.up), 2) << c.button;
        // Goes over everything that reached the process, so a stray mouse event would have to meet
        // these expectations too.
        for (const Event& event : atProcess) {
            const bool isDown = event.type() == c.down;
            // Only the mouse-down carries a click count of 1; both mouse-ups carry 0.
            EXPECT_EQ(event.integerField(EventField::mouseEventClickState), isDown ? 1 : 0) << c.button;
            EXPECT_EQ(event.integerField(EventField::windowUnderMousePointer), windowOf(statusItem).number);
            EXPECT_EQ(event.integerField(EventField::windowUnderMousePointerThatCanHandleThisEvent),
                      windowOf(statusItem).number);
            EXPECT_EQ(event.integerField(EventField::windowServerWindowNumber), 0) << "no private window field";
            EXPECT_EQ(event.flags(), EventFlags{});
            // The identity travels in the event's user data field, so an event can be recognised
            // when it is seen again on its way.
            EXPECT_EQ(static_cast<EventIdentity>(event.integerField(EventField::eventSourceUserData)), event.identity());
        }
        // The first and last events are the mouse-down and a mouse-up, so the events of one click
        // can be told apart.
        EXPECT_NE(atProcess.front().identity(), atProcess.back().identity());
        EXPECT_EQ(world.pointer(), pointer) << "the pointer is back where it was";
        EXPECT_TRUE(world.isCursorVisible());
        EXPECT_EQ(hidEvents.disableCount(), 0);
        EXPECT_THAT(logLines.sinceLastLook(),
                    Contains("INFO Clicking " + item().logDescription() + " with " +
                             std::string(ClickButton::forButton(c.button).logName)));
        closeOpenMenu();
    }
}

TEST_F(ClickTest, ADeliveredClickThatOpensTheMenuClearsTheLedgerAndTeachesTheClickTimeOutOnTheContinuousClock) {
    useAXClickDelivery(false);
    // Puts the item into back-off first, so that the check after the click shows the ledger being
    // cleared and not merely empty.
    manager.moves().failureLedger().recordFailure(item(), false, ContinuousClock::now());
    auto handle = startClick(item());
    settle();  // in the settle between moving the pointer and pressing
    EXPECT_FALSE(hidEvents.isEnabled());
    EXPECT_EQ(world.pointer(), (Point{frameOf(statusItem).midX(), frameOf(statusItem).midY()}));
    // Durations taken from the wall clock would now come out an hour too long. The 200 ms time-out
    // and the 10 ms in the log below hold only if both are measured on the continuous clock.
    time.setWallTime(time.wallNow() + std::chrono::hours(1));  // the wall clock jumps meanwhile
    runUntilFinished(handle);
    EXPECT_EQ(handle.result().kind, Reaction::Kind::newWindow);
    EXPECT_FALSE(manager.moves().failureLedger().isBackingOff(item(), ContinuousClock::now())) << "the item answered";
    // The exchange took no time: the mean of 0 and 350 ms, raised to the 200 ms floor.
    EXPECT_EQ(manager.moves().clickOperationTimeout(item().tag), 200ms);
    EXPECT_TRUE(hidEvents.isEnabled());
    const auto lines = logLines.sinceLastLook();
    // 350 ms is the time-out before anything has been learned for this item; the new value applies
    // to later clicks.
    EXPECT_THAT(lines, Contains("DEBUG postClickEvents: using timeout 350ms for " + item().logDescription()));
    EXPECT_THAT(lines, Contains("DEBUG Attempt 1 succeeded in 10ms, finished with click"));
}

TEST_F(ClickTest, AnUnansweredClickMakesTheAskedAttemptsWithAFallbackUpEachAndCountsOneLedgerFailure) {
    useAXClickDelivery(false);
    world.setUnresponsive(app, true);
    const Point before = world.pointer();
    struct Case {
        int maxAttempts;
        long attempts;
    };
    // Requests below one are raised to one attempt, so -1 and 0 behave like 1.
    for (const Case c : {Case{-1, 1}, Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        // Clears the ledger before each case. Three recorded failures mark an item as unresponsive
        // and limit it to one attempt, so without this the last case would make one attempt
        // instead of three.
        manager.moves().failureLedger().recordResponse(item());
        auto handle = startClick(item(), 0, c.maxAttempts);
        runUntilFinished(handle);
        EXPECT_EQ(failureOf(handle), Kind::eventOperationTimeout) << c.maxAttempts;
        const auto lines = logLines.sinceLastLook();
        EXPECT_EQ(linesStartingWith(lines, "DEBUG Attempt "), c.attempts) << c.maxAttempts;
        // The warning reaches the system log at its error level.
        EXPECT_EQ(linesStartingWith(lines, "ERROR Click events failed, posting fallback"), c.attempts);
        // The application does not answer the fallback mouse-up either, so each attempt logs two
        // errors: one for the click events and one for the fallback.
        EXPECT_EQ(linesStartingWith(lines, "ERROR Fallback failed with error: EventError.eventOperationTimeout"),
                  c.attempts);
        EXPECT_TRUE(manager.moves().failureLedger().isBackingOff(item(), ContinuousClock::now())) << c.maxAttempts;
        EXPECT_EQ(world.pointer(), before) << "the pointer came back";
        EXPECT_TRUE(world.isCursorVisible());
        EXPECT_TRUE(hidEvents.isEnabled());
        // The semaphore has a single permit, so a value of 1 means that nobody holds it. A permit
        // lost here would block later clicks and moves.
        EXPECT_EQ(run(manager.moves().eventSemaphore().value()), 1) << "the permit was given back";
    }
}

TEST_F(ClickTest, AnItemMarkedUnresponsiveGetsOneAttemptWhateverIsAsked) {
    useAXClickDelivery(false);
    world.setUnresponsive(app, true);
    // Three failures are enough to mark the item. The assertion below makes sure of that, so the
    // single attempt cannot have another cause.
    for (int failure = 0; failure < 3; ++failure) {
        manager.moves().failureLedger().recordFailure(item(), false, ContinuousClock::now());
    }
    ASSERT_TRUE(manager.moves().failureLedger().isMarkedUnresponsive(item()));
    auto handle = startClick(item(), 0, 3);
    runUntilFinished(handle);
    EXPECT_EQ(failureOf(handle), Kind::eventOperationTimeout);
    EXPECT_EQ(linesStartingWith(logLines.sinceLastLook(), "DEBUG Attempt "), 1);
}

TEST_F(ClickTest, FailuresThatAreNotTheItemsFaultAreThrownButNeverCounted) {
    useAXClickDelivery(false);
    struct Case {
        std::string name;
        std::function<MenuBarItem()> prepare;
        Kind failure;
    };
    // The faults are armed three times to match the three attempts asked for; with fewer, a later
    // attempt could go through. The first case needs no fault, as its item refers to a window
    // without bounds.
    const std::vector<Case> cases = {
        {"no bounds", [&] { return itemOfWindow(9999); }, Kind::missingItemBounds},
        {"no pointer location",
         [&] {
             world.faults().arm({.call = "cursor.location", .kind = sim::FaultKind::missingValue, .times = 3});
             return item();
         },
         Kind::missingMouseLocation},
        // Each attempt's mouse-down cannot be made: the permit goes back and nothing is posted.
        {"no event",
         [&] {
             world.faults().arm({.call = "events.createEvent", .kind = sim::FaultKind::errorCode, .times = 3});
             return item();
         },
         Kind::eventCreationFailure},
    };
    for (const Case& c : cases) {
        // Called here and not while the table is built, so that only this case's fault is armed
        // during its click.
        const MenuBarItem clicked = c.prepare();
        auto handle = startClick(clicked, 0, 3);
        runUntilFinished(handle);
        EXPECT_EQ(failureOf(handle), c.failure) << c.name;
        // These errors are retried like a time-out, so the full three attempts are made even
        // though none of them counts against the item.
        EXPECT_EQ(linesStartingWith(logLines.sinceLastLook(), "DEBUG Attempt "), 3) << c.name;
        EXPECT_FALSE(manager.moves().failureLedger().isBackingOff(clicked, ContinuousClock::now())) << c.name;
        EXPECT_EQ(run(manager.moves().eventSemaphore().value()), 1) << c.name;
        EXPECT_TRUE(atProcess.empty()) << c.name;
        world.faults().clear();
    }
}

TEST_F(ClickTest, AnAttemptWaitsTwiceThreeAndAHalfSecondsForTheEventSemaphoreThenCannotComplete) {
    useAXClickDelivery(false);
    // Takes the only permit and keeps it, so the click below cannot start posting.
    run(manager.moves().eventSemaphore().wait());  // a move holds it
    auto handle = startClick(item(), 0, 1);
    time.advance(3500ms);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("ERROR eventSemaphore timed out (3.5s) in postClickEvents for " +
                                                   item().logDescription() + ", retrying once"));
    // The second wait also lasts 3.5 s, so the click gives up exactly 7 s after it began. Stopping
    // 1 ms short shows that the retry runs its full length.
    time.advance(3500ms - 1ms);
    EXPECT_FALSE(handle.isFinished());
    time.advance(1ms);
    settle();
    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(failureOf(handle), Kind::cannotComplete);
    EXPECT_TRUE(atProcess.empty()) << "nothing posted";
    // Only the first time-out writes this line. The second one shows up as the thrown
    // cannotComplete.
    EXPECT_EQ(linesStartingWith(logLines.sinceLastLook(), "ERROR eventSemaphore timed out"), 0) << "logged once";

    // Given back after 5 s, the second wait gets it.
    auto patient = startClick(item(), 0, 1);
    // The permit is still held from above. At 5 s the first wait has timed out and the second is
    // 1.5 s old, so the signal reaches the retry.
    time.advance(5s);
    run(manager.moves().eventSemaphore().signal());
    runUntilFinished(patient);
    EXPECT_EQ(patient.result().kind, Reaction::Kind::newWindow);
}

TEST_F(ClickTest, CancellingDuringThePointerSettleLeavesThePointerWhereItWasTheSemaphoreFreeAndTheHIDEventsOn) {
    useAXClickDelivery(false);
    const Point before = world.pointer();
    auto handle = startClick(item());
    // Runs the click up to its first timer without moving time, which leaves it paused after the
    // pointer has moved and before anything is posted.
    settle();
    ASSERT_NE(world.pointer(), before) << "on the item, settling";
    handle.cancel();
    runUntilFinished(handle);
    EXPECT_EQ(failureOf(handle), Kind::cannotComplete);
    EXPECT_EQ(world.pointer(), before);
    EXPECT_TRUE(world.isCursorVisible());
    EXPECT_EQ(run(manager.moves().eventSemaphore().value()), 1);
    EXPECT_TRUE(hidEvents.isEnabled());
    EXPECT_TRUE(atProcess.empty());
    // Three attempts were allowed, but a cancelled click must not go on to the next one.
    EXPECT_EQ(linesStartingWith(logLines.sinceLastLook(), "DEBUG Attempt "), 1) << "no attempt after the pause";
}

TEST_F(ClickTest, TheInputPauseWaitHoldsTheClickBackUnlessSkipped) {
    // With accessibility on, the "Clicking" line would be missing anyway; switching it off makes
    // its absence below show that the click is held back.
    useAXClickDelivery(false);
    world.holdButton(0);  // the person holds the mouse button down
    auto handle = startClick(item(), 0, 3, false);
    // Two seconds is far longer than the 350 ms click time-out, so the wait for input to pause is
    // not covered by it.
    time.advance(2s);
    EXPECT_FALSE(handle.isFinished()) << "no time-out while the person keeps going";
    EXPECT_EQ(linesStartingWith(logLines.sinceLastLook(), "INFO Clicking "), 0);
    world.releaseButton(0);
    runUntilFinished(handle);
    EXPECT_NO_THROW(handle.result());
}

TEST_F(ClickTest, AUseAXClickDeliveryThatIsNoTruthValueCountsAsOnAndAClickWithoutTheApplicationStateCannotComplete) {
    // Writes the stored value directly, past the setting object, which takes it in only when
    // load() is called.
    defaults.set("UseAXClickDelivery", PlistValue(std::string("off")));
    managers->settings().advanced().useAXClickDelivery.load();
    auto handle = startClick(item());
    runUntilFinished(handle);
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr(" via AX click delivery")));

    // Without collaborators the click fails before it waits on any timer, so settle() is enough to
    // finish it.
    manager.useCollaborators(nullptr);
    auto withoutState = startClick(item());
    settle();
    ASSERT_TRUE(withoutState.isFinished());
    EXPECT_EQ(failureOf(withoutState), Kind::cannotComplete);
    // Put back before the fixture's destructor moves time on and lets the manager's remaining
    // tasks run.
    manager.useCollaborators(managers->sharedCollaborators());
}

}  // namespace
}  // namespace vell::test
