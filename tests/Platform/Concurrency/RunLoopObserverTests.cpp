/*
 * Checks when a RunLoop calls the observers registered for the point before a pass's work, and in
 * what order. Observers and jobs append labels to one list, so a test reads the course of a pass
 * straight from it; runOnce(false) makes a single pass without blocking. The later tests change
 * observers while one is being called, and use RunLoopObserver, an object that puts its callback
 * on a loop and takes it off when destroyed.
 */
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/RunLoopObserver.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr auto kBeforeSources = RunLoopActivity::beforeSources;

class RunLoopObserverTest : public test::VirtualTimeFixture {
protected:
    std::function<void()> record(std::string what) {
        return [this, what = std::move(what)] { order.push_back(what); };
    }
    // The parameter order hides the member list of the same name here; the label still reaches the
    // member, through record().
    RunLoopObserverId observe(std::string what, int order = 0, RunLoopMode mode = RunLoopMode::common) {
        return loop.addObserver(kBeforeSources, mode, order, record(std::move(what)));
    }

    std::vector<std::string> order;
};

TEST_F(RunLoopObserverTest, ObserversRunBeforeThePassesWorkLowerOrdersFirstEqualOnesInTheOrderAdded) {
    observe("order 1, first", 1);
    observe("order 0", 0);
    observe("order 1, second", 1);
    observe("order -1", -1);
    loop.post(record("job"));

    loop.runOnce(false);

    EXPECT_THAT(order, ElementsAre("order -1", "order 0", "order 1, first", "order 1, second", "job"));
}

TEST_F(RunLoopObserverTest, EveryPassOfEveryRunFunctionCallsThemIdleOrNot) {
    observe("observer");
    loop.post([this] {
        order.push_back("job 1");
        loop.post(record("job 2"));
    });

    loop.runUntilIdle();
    // Three passes: the first runs job 1, which posts job 2 too late for that pass; the second
    // runs job 2; the last finds nothing to do and still calls the observer.
    EXPECT_THAT(order, ElementsAre("observer", "job 1", "observer", "job 2", "observer"));

    order.clear();
    loop.runOnce(false);
    EXPECT_THAT(order, ElementsAre("observer"));
}

TEST_F(RunLoopObserverTest, ADefaultModeObserverIsNotCalledWhileAMenuTracks) {
    observe("common", 0, RunLoopMode::common);
    observe("default", 0, RunLoopMode::defaultMode);

    loop.beginTracking();
    loop.runOnce(false);
    EXPECT_THAT(order, ElementsAre("common"));

    loop.endTracking();
    order.clear();
    loop.runOnce(false);
    EXPECT_THAT(order, ElementsAre("common", "default"));
}

TEST_F(RunLoopObserverTest, AnObserverIsRemovedOnlyInTheModeItWasAddedIn) {
    const auto observer = observe("observer", 0, RunLoopMode::defaultMode);

    loop.removeObserver(observer, RunLoopMode::common);
    loop.runOnce(false);
    EXPECT_THAT(order, ElementsAre("observer"));

    loop.removeObserver(observer, RunLoopMode::defaultMode);
    loop.runOnce(false);
    EXPECT_THAT(order, ElementsAre("observer"));
}

// The first observer removes itself and a later one and adds another as the first pass calls it.
TEST_F(RunLoopObserverTest, ObserversChangedFromACallTakeEffectWithoutBreakingThePass) {
    // Declared ahead because the callback needs its own identifier, which addObserver returns only
    // after taking the callback; the capture by reference lets it read the value when called.
    RunLoopObserverId first = 0;
    const auto removed = observe("removed", 2);
    first = loop.addObserver(kBeforeSources, RunLoopMode::common, 0, [&] {
        order.push_back("first");
        loop.removeObserver(first, RunLoopMode::common);
        loop.removeObserver(removed, RunLoopMode::common);
        observe("added", 1);
    });
    observe("kept", 1);

    loop.runOnce(false);
    // The one labelled removed had not been reached yet and is skipped, while added, though its
    // order 1 comes after the 0 being called, waits for the next pass.
    EXPECT_THAT(order, ElementsAre("first", "kept"));

    order.clear();
    loop.runOnce(false);
    EXPECT_THAT(order, ElementsAre("kept", "added"));
}

TEST_F(RunLoopObserverTest, AnObserverObjectIsCalledOnlyWhileOnItsLoop) {
    auto observer = std::make_unique<RunLoopObserver>(kBeforeSources, 0, record("observer"));
    loop.runOnce(false);
    EXPECT_THAT(order, IsEmpty()) << "called before it was added";

    observer->add(loop, RunLoopMode::defaultMode);
    observer->add(loop, RunLoopMode::defaultMode);  // where it is already
    observer->remove(loop, RunLoopMode::common);    // where it is not
    loop.runOnce(false);
    // A single call shows that the second add() made no second entry and that remove() in the
    // other mode left the first in place.
    EXPECT_THAT(order, ElementsAre("observer"));

    observer->remove(loop, RunLoopMode::defaultMode);
    loop.runOnce(false);
    EXPECT_THAT(order, ElementsAre("observer"));

    observer->add(loop, RunLoopMode::common);
    observer.reset();
    loop.runOnce(false);
    EXPECT_THAT(order, ElementsAre("observer")) << "called after it was destroyed";
}

TEST_F(RunLoopObserverTest, AnObserverObjectMayDestroyItselfFromItsCall) {
    std::unique_ptr<RunLoopObserver> observer;
    observer = std::make_unique<RunLoopObserver>(kBeforeSources, 0, [&] {
        // Destroys the object while its callback runs. The next statement still uses the
        // callback's captures, so the callable must stay alive until the call returns.
        observer.reset();
        order.push_back("called");
    });
    observer->add(loop, RunLoopMode::common);

    loop.runOnce(false);
    loop.runOnce(false);

    EXPECT_THAT(order, ElementsAre("called"));
}

}  // namespace
}  // namespace vell
