/*
 * Posts events to the shared application's queue and takes them back by mask, to settle which
 * event comes out and in what order the rest stay.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/Concurrency/RunLoop.h"

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;

// The application's queue on the main thread, emptied after each test; events are told apart by their x.
class ApplicationEventQueueTest : public ::testing::Test {
protected:
    ApplicationEventQueueTest() { loop.makeMain(); }
    // The queue is the shared application's and outlives the fixture, so an event left here would
    // turn up in the next test.
    ~ApplicationEventQueueTest() override { static_cast<void>(takeAll()); }

    static Event event(EventType type, double x) { return Event(type, {x, 0}); }
    static std::optional<double> next(EventMask mask) {
        const auto taken = Application::shared().nextEvent(mask, RunLoopMode::defaultMode);
        return taken ? std::optional(taken->location().x) : std::nullopt;
    }
    static std::vector<double> takeAll() {
        std::vector<double> xs;
        while (const auto x = next(kAnyEventMask)) xs.push_back(*x);
        return xs;
    }

    RunLoop loop;
    Application& application = Application::shared();
};

TEST_F(ApplicationEventQueueTest, TakesTheFirstEventOfTheMaskAndLeavesTheRestInOrder) {
    application.postEvent(event(EventType::leftMouseDown, 1), false);
    application.postEvent(event(EventType::keyDown, 2), false);
    application.postEvent(event(EventType::keyDown, 3), false);
    application.postEvent(event(EventType::leftMouseDown, 0), true);

    // The event posted last, with true, went to the front, so the queue is 0, 1, 2, 3; the keyDown
    // mask passes over 0 and 1 and takes 2.
    EXPECT_EQ(next(eventMaskBit(EventType::keyDown)), 2);
    EXPECT_EQ(next(eventMaskBit(EventType::scrollWheel)), std::nullopt);
    EXPECT_THAT(takeAll(), ElementsAre(0, 1, 3));
    EXPECT_EQ(next(kAnyEventMask), std::nullopt);
}

}  // namespace
}  // namespace vell
