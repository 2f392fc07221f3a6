/*
 * Checks at which instants the timing operators and the timer publisher emit, and that cancelling
 * leaves no timer behind. Values go into a subject, through the operator chain of the current
 * case, and into a recording that keeps each value with its instant. The executor is handed to the
 * chain, so a test can put a wrapper between the operator and the loop: one counts outstanding
 * timers, the other makes them late. Time is virtual, which is why instants are compared exactly,
 * with no tolerance.
 */
#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/Delay.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Throttle.h"
#include "Platform/Concurrency/TimerPublisher.h"
#include "tests/Platform/Concurrency/PublisherRecording.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A value to put into the subject, with its instant counted from the call to schedule().
struct Send {
    Duration at;
    int value;
};

// A value that came out, and when. The fields stand in the opposite order to those of Send: {50ms,
// 2} goes in, {2, 150ms} comes out.
struct Emission {
    int value;
    Duration at;
    bool operator==(const Emission&) const = default;
    friend void PrintTo(const Emission& e, std::ostream* out) {
        *out << e.value << " at " << std::chrono::duration_cast<std::chrono::milliseconds>(e.at).count() << "ms";
    }
};

// One row of the table: the operators under test, what is sent, and the complete list of what has
// to come out. The chain takes its executor as an argument because the loop belongs to the fixture
// and does not exist yet when the table is built.
struct TimingCase {
    const char* name;
    std::function<Publisher<int>(const Publisher<int>&, Executor&)> chain;
    std::vector<Send> sends;
    std::vector<Emission> expected;
    friend void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }
};

class TimingOperatorTest : public test::VirtualTimeFixture, public ::testing::WithParamInterface<TimingCase> {
protected:
    // Sends each value at its instant (from now) on the loop.
    void schedule(PassthroughSubject<int>& subject, const std::vector<Send>& sends) {
        // The subject is captured by reference and has to outlive the posted jobs; the value is
        // copied, since the loop variable is gone by the time a job runs.
        for (const auto& send : sends) loop.postAfter(send.at, [&subject, value = send.value] { subject.send(value); });
    }

    static std::vector<Emission> emissions(const test::PublisherRecording<int>& recording) {
        std::vector<Emission> result;
        // Pairs two parallel vectors by index, which relies on the recording adding an instant
        // with each value.
        for (std::size_t i = 0; i < recording.values.size(); ++i) {
            result.push_back({recording.values[i], recording.instants[i]});
        }
        return result;
    }
};

TEST_P(TimingOperatorTest, EmitsAtExactInstants) {
    PassthroughSubject<int> subject;
    // Subscribes before anything is sent. No time passes between here and schedule(), so sends and
    // emissions count from the same zero.
    test::PublisherRecording<int> recording(GetParam().chain(subject.publisher(), loop));
    schedule(subject, GetParam().sends);

    // Goes well past the last expected emission, at 600 ms, so that surplus values would be
    // recorded too and fail the match.
    time.advance(1s);

    EXPECT_THAT(emissions(recording), ElementsAreArray(GetParam().expected));
}

// Debounce restarts its wait with each value: 2 at 50 ms replaces 1 and comes out at 150 ms.
// Throttle passes 1 at once and opens a 100 ms interval; of 2 and 3, sent within it, "latest"
// emits 3 at 100 ms and "first" emits 2. A value after an idle interval, such as 7 at 500 ms, goes
// straight out. In the combined chain the delay turns 0, 60 and 400 ms into 50, 110 and 450 ms,
// and the debounce then gives 210 and 550 ms.
INSTANTIATE_TEST_SUITE_P(
    Operators, TimingOperatorTest,
    ::testing::Values(
        TimingCase{"debounce",
                   [](const Publisher<int>& p, Executor& e) { return p | debounce(100ms, e); },
                   {{0ms, 1}, {50ms, 2}, {200ms, 3}, {250ms, 4}, {260ms, 5}},
                   {{2, 150ms}, {5, 360ms}}},
        TimingCase{"debounceQuietAfterEveryValue",
                   [](const Publisher<int>& p, Executor& e) { return p | debounce(100ms, e); },
                   {{0ms, 1}, {150ms, 2}, {300ms, 3}},
                   {{1, 100ms}, {2, 250ms}, {3, 400ms}}},
        TimingCase{"throttleLatest",
                   [](const Publisher<int>& p, Executor& e) { return p | throttle(100ms, e, ThrottleKeeps::latest); },
                   {{0ms, 1}, {10ms, 2}, {20ms, 3}, {150ms, 4}, {230ms, 5}, {240ms, 6}, {500ms, 7}},
                   {{1, 0ms}, {3, 100ms}, {4, 200ms}, {6, 300ms}, {7, 500ms}}},
        TimingCase{"throttleFirst",
                   [](const Publisher<int>& p, Executor& e) { return p | throttle(100ms, e, ThrottleKeeps::first); },
                   {{0ms, 1}, {10ms, 2}, {20ms, 3}, {150ms, 4}, {230ms, 5}, {240ms, 6}, {500ms, 7}},
                   {{1, 0ms}, {2, 100ms}, {4, 200ms}, {5, 300ms}, {7, 500ms}}},
        TimingCase{"throttleValueAtTheEndOfAnIdleInterval",
                   [](const Publisher<int>& p, Executor& e) { return p | throttle(100ms, e, ThrottleKeeps::latest); },
                   {{0ms, 1}, {100ms, 2}, {150ms, 3}},
                   {{1, 0ms}, {2, 100ms}, {3, 200ms}}},
        TimingCase{"delay",
                   [](const Publisher<int>& p, Executor& e) { return p | delay(100ms, e); },
                   {{0ms, 1}, {10ms, 2}, {10ms, 3}, {500ms, 4}},
                   {{1, 100ms}, {2, 110ms}, {3, 110ms}, {4, 600ms}}},
        TimingCase{"delayThenDebounce",
                   [](const Publisher<int>& p, Executor& e) { return p | delay(50ms, e) | debounce(100ms, e); },
                   {{0ms, 1}, {60ms, 2}, {400ms, 3}},
                   {{2, 210ms}, {3, 550ms}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Passes timers on to another executor and counts those neither run nor cancelled yet.
class CountingTimers final : public Executor {
public:
    explicit CountingTimers(Executor& target) : target_(target) {}

    TimerId postAfter(Duration delay, Job job) override {
        // The job needs an id that is known only once the target has returned it, so both share
        // this cell. It relies on the target not running the job inside postAfter(): the id would
        // then be added after its removal and counted for good.
        auto id = std::make_shared<TimerId>(0);
        *id = target_.postAfter(delay, [this, id, job = std::move(job)] {
            // Removed before the job runs, so a job that posts its successor or cancels does not
            // find its own timer still counted.
            pending_.erase(*id);
            job();
        });
        pending_.insert(*id);
        return *id;
    }
    void cancel(TimerId timer) override {
        // Erasing an id that has already run does nothing, so a late cancel leaves the count
        // right.
        pending_.erase(timer);
        target_.cancel(timer);
    }
    bool isCurrent() const override { return target_.isCurrent(); }

    std::size_t pendingTimers() const { return pending_.size(); }

protected:
    // Work without a delay passes through uncounted; only timers matter here.
    void enqueue(Job job, TaskPriority priority) override { target_.post(std::move(job), priority); }

private:
    // Held by reference, while posted jobs hold this object in turn: the target has to outlive the
    // wrapper, and the wrapper any timer that can still fire.
    Executor& target_;
    std::set<TimerId> pending_;
};

struct CancelCase {
    const char* name;
    std::function<Publisher<int>(const Publisher<int>&, Executor&)> chain;
    friend void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }
};

class TimingCancellationTest : public test::VirtualTimeFixture, public ::testing::WithParamInterface<CancelCase> {};

// A value is waiting (or held back) when the subscription is cancelled: it is dropped along with its timer.
TEST_P(TimingCancellationTest, CancellingDropsTheWaitingValueAndItsTimer) {
    CountingTimers timers(loop);
    PassthroughSubject<int> subject;
    test::PublisherRecording<int> recording(GetParam().chain(subject.publisher(), timers));
    subject.send(1);
    subject.send(2);
    time.runUntilIdle();
    // Throttle has already let 1 through and holds 2, so the later check compares with this
    // snapshot and not with an empty list.
    const auto before = recording.values;
    // Without a timer outstanding here, the zero expected after the cancel would prove nothing.
    ASSERT_GT(timers.pendingTimers(), 0u);

    recording.subscription.cancel();
    // Checked before time moves on, because a timer left to fire would also empty the set.
    EXPECT_EQ(timers.pendingTimers(), 0u);
    time.advance(1h);

    EXPECT_EQ(recording.values, before);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, TimingCancellationTest,
    ::testing::Values(CancelCase{"debounce", [](const Publisher<int>& p, Executor& e) { return p | debounce(1s, e); }},
                      CancelCase{"throttle",
                                 [](const Publisher<int>& p, Executor& e) {
                                     return p | throttle(1s, e, ThrottleKeeps::latest);
                                 }},
                      CancelCase{"delay", [](const Publisher<int>& p, Executor& e) { return p | delay(1s, e); }}),
    [](const auto& info) { return std::string(info.param.name); });

class TimerPublisherTest : public test::VirtualTimeFixture {};

TEST_F(TimerPublisherTest, TicksEveryIntervalWithTheCurrentInstant) {
    // The ticks are compared with this instant for equality, so it has to come from the clock that
    // the fixture moves.
    const auto start = ContinuousClock::now();
    test::PublisherRecording<ContinuousInstant> recording(timerPublisher(1s, loop));

    time.advance(3500ms);

    EXPECT_THAT(recording.values, ElementsAre(start + 1s, start + 2s, start + 3s));
    EXPECT_THAT(recording.instants, ElementsAre(1s, 2s, 3s));
}

TEST_F(TimerPublisherTest, ReceiverCancellingInsideATickStopsTheTimer) {
    CountingTimers timers(loop);
    int ticks = 0;
    // Declared ahead of its assignment so that the sink can capture it. The first tick is a second
    // away, by which time it has been filled.
    Subscription subscription;
    subscription = timerPublisher(1s, timers).sink([&](ContinuousInstant) {
        if (++ticks == 2) subscription.cancel();
    });

    time.advance(10s);

    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(timers.pendingTimers(), 0u);
}

// Runs its timers `lag` late, as a loop busy with other work would.
class LateTimers final : public Executor {
public:
    LateTimers(Executor& target, Duration lag) : target_(target), lag_(lag) {}
    // Delays each timer by the same lag. A publisher that simply waited a full interval after each
    // tick would add the lags up: 1.1, 2.2, 3.3 s.
    TimerId postAfter(Duration delay, Job job) override { return target_.postAfter(delay + lag_, std::move(job)); }
    void cancel(TimerId timer) override { target_.cancel(timer); }
    bool isCurrent() const override { return target_.isCurrent(); }

protected:
    void enqueue(Job job, TaskPriority priority) override { target_.post(std::move(job), priority); }

private:
    Executor& target_;
    const Duration lag_;
};

struct LateTickCase {
    const char* name;
    Duration lag;
    std::vector<Duration> expected;
    friend void PrintTo(const LateTickCase& c, std::ostream* out) { *out << c.name; }
};

class TimerPublisherLatenessTest : public TimerPublisherTest, public ::testing::WithParamInterface<LateTickCase> {};

TEST_P(TimerPublisherLatenessTest, LateTicksDoNotPushBackLaterOnes) {
    LateTimers late(loop, GetParam().lag);
    test::PublisherRecording<ContinuousInstant> recording(timerPublisher(1s, late));

    time.advance(4500ms);

    EXPECT_THAT(recording.instants, ElementsAreArray(GetParam().expected));
}

// Ticks stay on the grid of whole seconds from the start. With a lag of 100 ms, the one due at 2 s
// comes at 2.1 s. With 1500 ms, the tick due at 1 s comes at 2.5 s, when 2 s has already passed;
// the next is due at 3 s and comes at 4.5 s, just where the test stops.
INSTANTIATE_TEST_SUITE_P(
    Lags, TimerPublisherLatenessTest,
    ::testing::Values(LateTickCase{"withinAnInterval", 100ms, {1100ms, 2100ms, 3100ms, 4100ms}},
                      LateTickCase{"longerThanAnIntervalSkipsMissedTicks", 1500ms, {2500ms, 4500ms}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vell
