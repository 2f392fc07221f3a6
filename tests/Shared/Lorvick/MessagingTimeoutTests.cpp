/*
 * Measures how long a call on a hung application is held, and which time-out decides it. Each test
 * marks the application unresponsive, starts a read on another thread, waits until that thread is
 * asleep and then advances virtual time. Most limits are checked from both sides, with one step
 * that stops 10 ms short and another that reaches the limit. The step must not come before the
 * thread sleeps, or the time would pass before the call began to wait.
 */
#include "Platform/Accessibility/ThreadSleep.h"
#include "tests/Shared/Lorvick/LorvickFixture.h"

#include <chrono>
#include <future>

namespace vell::lorvick {
namespace {

using test::codeThrownBy;
using test::waitForElementWaiters;
using test::waitForSleepers;

using std::chrono::milliseconds;

// An application that has stopped answering holds every call for the messaging time-out, in virtual time.
class MessagingTimeoutTest : public test::LorvickTest {
protected:
    // These initialisers run in order: the element can be looked up only once the item exists, and
    // while the application still answers.
    sim::Pid mail = launch("com.example.mail");
    sim::StatusItemID inbox = addItem(mail, "inbox");
    UIElement item = itemElement(mail, 0);

    // A read of the item's frame, as the code it failed with.
    std::function<AXErrorCode()> frameRead(const UIElement& element) {
        // The element is captured by value because the closure runs on another thread, perhaps
        // after a temporary argument is gone. The inner lambda may use a reference, as it finishes
        // within the call.
        return [element] { return codeThrownBy([&] { element.attribute<Rect>(Attribute::frame); }); };
    }
    static bool isReady(const std::future<AXErrorCode>& call) {
        // A wait of zero seconds only polls.
        return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Moves time and checks whether the call is still held: it is not once it has finished.
    bool stillHeldAfter(std::future<AXErrorCode>& call, Duration step) {
        time.advance(step);
        // The count covers sleepers of any call, the future just this one, so both are asked.
        return sleepingThreadCount() > 0 && !isReady(call);
    }
};

TEST_F(MessagingTimeoutTest, AHungApplicationHoldsACallForTheGlobalTimeOutOfSixSeconds) {
    world.setUnresponsive(mail, true);
    auto call = blockedCall(frameRead(item));
    // 5990 ms leaves the call held; the next 10 ms make up the 6000 ms of the global time-out.
    EXPECT_TRUE(stillHeldAfter(call, milliseconds(5990)));
    time.advance(milliseconds(10));
    EXPECT_EQ(call.get(), AXErrorCode::cannotComplete);
}

TEST_F(MessagingTimeoutTest, AnElementsOwnTimeOutComesFirstThenTheGlobalOne) {
    world.setUnresponsive(mail, true);
    item.setMessagingTimeout(1);
    auto own = blockedCall(frameRead(item));
    EXPECT_TRUE(stillHeldAfter(own, milliseconds(990)));
    time.advance(milliseconds(10));
    EXPECT_EQ(own.get(), AXErrorCode::cannotComplete);

    UIElement::setGlobalMessagingTimeout(2);
    // A freshly wrapped element without a time-out of its own, so the two global seconds apply and
    // not the one second set on the item.
    const UIElement app = application(mail);
    auto global = blockedCall<AXErrorCode>([&] { return codeThrownBy([&] { app.attribute<std::string>(Attribute::title); }); });
    EXPECT_TRUE(stillHeldAfter(global, milliseconds(1990)));
    time.advance(milliseconds(10));
    EXPECT_EQ(global.get(), AXErrorCode::cannotComplete);
}

TEST_F(MessagingTimeoutTest, TheDefaultTimeOutReachesNewElements) {
    // Set before the element below is wrapped, since the default is taken up by new elements.
    UIElement::setDefaultMessagingTimeout(0.5);
    world.setUnresponsive(mail, true);
    auto call = blockedCall(frameRead(application(mail)));
    time.advance(milliseconds(500));
    EXPECT_EQ(call.get(), AXErrorCode::cannotComplete);
}

TEST_F(MessagingTimeoutTest, AnApplicationThatQuitFailsAtOnceAndOneThatAnswersAgainIsReadAgain) {
    world.setUnresponsive(mail, true);
    item.setMessagingTimeout(1);
    auto held = blockedCall(frameRead(item));
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(held.get(), AXErrorCode::cannotComplete);
    world.setUnresponsive(mail, false);
    EXPECT_EQ(item.attribute<Rect>(Attribute::frame), frameOf(inbox)) << "the element stays usable";

    world.quit(mail);
    // Called directly on this thread: had it waited for a time-out, nothing would have advanced
    // virtual time to release it.
    EXPECT_EQ(frameRead(item)(), AXErrorCode::invalidUIElement);
    EXPECT_EQ(sleepingThreadCount(), 0u);
}

TEST_F(MessagingTimeoutTest, CallsOnOneElementWaitForEachOtherWhileOtherElementsGoAhead) {
    world.setUnresponsive(mail, true);
    item.setMessagingTimeout(1);
    // A second wrapper around the same platform element, so both wrappers contend for one lock.
    const UIElement sameStorage(item.platformElement());
    auto first = blockedCall(frameRead(item));
    // Started without blockedCall, which would wait for a second sleeper; this call stops at the
    // element's lock and does not reach the application yet.
    auto second = std::async(std::launch::async, frameRead(sameStorage));
    waitForElementWaiters(1);
    EXPECT_EQ(sleepingThreadCount(), 1u) << "the second call waits for the element, not for the application";
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(first.get(), AXErrorCode::cannotComplete);
    // The second call starts its own full second only after the first lets go, so the two take two
    // seconds in total.
    waitForSleepers(1);
    EXPECT_FALSE(isReady(second));
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(second.get(), AXErrorCode::cannotComplete);

    // A separately created platform element has its own lock. Both calls can therefore sleep at
    // once, and a single second ends them together.
    const UIElement other(accessibility.createApplication(mail));
    other.setMessagingTimeout(1);
    auto one = blockedCall(frameRead(item));
    auto another = blockedCall(frameRead(other));
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(one.get(), AXErrorCode::cannotComplete);
    EXPECT_EQ(another.get(), AXErrorCode::cannotComplete);
}

TEST_F(MessagingTimeoutTest, AHitTestThatLandsOnAHungApplicationWaitsTheGlobalTimeOut) {
    world.setUnresponsive(mail, true);
    UIElement::setGlobalMessagingTimeout(3);
    // Read from the simulated world, not through the library, so the hung application is not
    // asked. The midpoint is sure to land on its item.
    const Rect frame = frameOf(inbox);
    auto hit = blockedCall<AXErrorCode>([&] {
        return codeThrownBy([&] {
            UIElement::systemWideElement().elementAtPosition(static_cast<float>(frame.midX()), static_cast<float>(frame.midY()));
        });
    });
    EXPECT_TRUE(stillHeldAfter(hit, milliseconds(2990)));
    time.advance(milliseconds(10));
    EXPECT_EQ(hit.get(), AXErrorCode::cannotComplete);
}

}  // namespace
}  // namespace vell::lorvick
