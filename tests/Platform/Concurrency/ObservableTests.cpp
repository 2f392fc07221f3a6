/*
 * Checks how an Observable tells others of its sets, through observe(), publisher() and the
 * asynchronous sequence from values(). The first tests set values directly and compare what was
 * heard. The rest hand values() to a task on the fixture's loop; most of them queue sets or the
 * property's end with postAfter and then advance virtual time, so that the instants in Seen and
 * endedAt are exact. The fixture keeps the property in an optional, because destroying it is what
 * ends the sequence.
 */
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Sleep.h"
#include "tests/Platform/Concurrency/PublisherRecording.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct NotifyCase {
    const char* name;
    Notify notify;
    std::vector<int> observed;  // after starting at 0 and setting 0, 1, 1, 2, 0
    friend void PrintTo(const NotifyCase& c, std::ostream* out) { *out << c.name; }
};

class ObservableNotifyTest : public ::testing::TestWithParam<NotifyCase> {};

TEST_P(ObservableNotifyTest, ObserversHearOfSetsAccordingToThePolicy) {
    Observable<int> property(0, GetParam().notify);
    std::vector<int> observed;
    auto observation = property.observe([&](int value) { observed.push_back(value); });
    test::PublisherRecording<int> published(property.publisher());

    for (int value : {0, 1, 1, 2, 0}) property.set(value);

    EXPECT_THAT(observed, ElementsAreArray(GetParam().observed)) << "observe() starts with the next change";
    // The publisher also delivers the value held on subscribing, so its list is the observed one
    // with the initial 0 in front: 0, 1, 2, 0 for onChange.
    std::vector<int> expectedPublished{0};
    expectedPublished.insert(expectedPublished.end(), GetParam().observed.begin(), GetParam().observed.end());
    EXPECT_THAT(published.values, ElementsAreArray(expectedPublished)) << "the publisher starts with the current value";
    EXPECT_EQ(property.get(), 0);
}

// Under onChange the first set of 0 equals the starting value and the second 1 equals the one
// before it, so only 1, 2, 0 are heard; under always all five sets are.
INSTANTIATE_TEST_SUITE_P(Policies, ObservableNotifyTest,
                         ::testing::Values(NotifyCase{"onChange", Notify::onChange, {1, 2, 0}},
                                           NotifyCase{"always", Notify::always, {0, 1, 1, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Opaque {
    int id;  // no ==: there is no telling whether a set changed anything
};

TEST(ObservableTest, ValuesWithoutEqualityNotifyOnEverySet) {
    Observable<Opaque> property(Opaque{1});
    int notifications = 0;
    auto observation = property.observe([&](const Opaque&) { ++notifications; });
    property.set(Opaque{1});
    property.set(Opaque{1});
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(property.get().id, 1);
}

struct Seen {
    int value;
    Duration at;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* out) {
        *out << s.value << " at " << std::chrono::duration_cast<std::chrono::milliseconds>(s.at).count() << "ms";
    }
};

// A consumer that is busy for a second after every value it takes.
Task<void> consumeSlowly(AsyncValues<int> values, std::vector<Seen>& seen, std::optional<Duration>& endedAt) {
    const auto origin = ContinuousClock::now();
    while (auto value = co_await values.next()) {
        seen.push_back({*value, ContinuousClock::now() - origin});
        co_await sleep(1s);
    }
    endedAt = ContinuousClock::now() - origin;
}

class ObservableValuesTest : public test::VirtualTimeFixture {
protected:
    // Ends every consumer still waiting, so no task is left suspended when the loop goes.
    void TearDown() override {
        property.reset();
        time.runUntilIdle();
    }

    void setAt(Duration at, int value) {
        // The job reaches for the property when it fires, so no set may fall due after the
        // property is reset.
        loop.postAfter(at, [this, value] { property->set(value); });
    }

    std::optional<Observable<int>> property{std::in_place, 0};
    std::vector<Seen> seen;
    std::optional<Duration> endedAt;
};

TEST_F(ObservableValuesTest, YieldsTheCurrentValueFirstThenTheLatestOfThoseSetWhileBusy) {
    auto consumer = startTask(loop, consumeSlowly(property->values(), seen, endedAt));
    setAt(200ms, 1);
    setAt(500ms, 2);
    setAt(700ms, 3);  // all while the consumer is busy with 0: only the latest is kept
    setAt(3s, 4);     // the consumer is waiting: it gets this at once

    time.advance(10s);

    // 0 is taken at 0s and keeps the consumer busy until 1s, when it finds 3; busy again until 2s,
    // it then waits and takes 4 at 3s.
    EXPECT_THAT(seen, ElementsAre(Seen{0, 0s}, Seen{3, 1s}, Seen{4, 3s}));
    EXPECT_FALSE(endedAt);
}

TEST_F(ObservableValuesTest, EndsOnceThePropertyIsGoneAfterTheValueStillHeld) {
    auto consumer = startTask(loop, consumeSlowly(property->values(), seen, endedAt));
    setAt(500ms, 1);
    loop.postAfter(600ms, [this] { property.reset(); });

    time.advance(10s);

    EXPECT_THAT(seen, ElementsAre(Seen{0, 0s}, Seen{1, 1s}));
    // The value 1 outlives the property: it is taken at 1s, the sleep after it lasts until 2s, and
    // only then does the next call find the sequence ended.
    EXPECT_EQ(endedAt, 2s);
}

TEST_F(ObservableValuesTest, EndsAtOnceForAConsumerWaitingWhenThePropertyGoes) {
    auto consumer = startTask(loop, consumeSlowly(property->values(), seen, endedAt));
    loop.postAfter(1500ms, [this] { property.reset(); });

    time.advance(10s);

    EXPECT_THAT(seen, ElementsAre(Seen{0, 0s}));
    EXPECT_EQ(endedAt, 1500ms);
    EXPECT_TRUE(consumer.isFinished());
}

TEST_F(ObservableValuesTest, CancellingTheWaitingTaskThrowsAndLeavesTheSequenceUsable) {
    auto values = property->values();
    // The coroutine reaches values through the lambda's captures, so the lambda must outlive the
    // tasks made from it; calling a temporary one would leave them dangling.
    auto takeOne = [&]() -> Task<std::optional<int>> { co_return co_await values.next(); };
    EXPECT_EQ(run(takeOne()), 0);

    auto waiting = startTask(loop, takeOne());
    time.runUntilIdle();
    ASSERT_FALSE(waiting.isFinished());
    waiting.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(waiting.isFinished());
    EXPECT_THROW(waiting.result(), CancellationError);

    auto cancelledBeforeAsking = startTask(loop, takeOne());
    cancelledBeforeAsking.cancel();
    time.runUntilIdle();
    EXPECT_THROW(cancelledBeforeAsking.result(), CancellationError);

    // Neither cancelled call may have used up a value or ended the sequence: a set made afterwards
    // still reaches the next call.
    property->set(5);
    EXPECT_EQ(run(takeOne()), 5);
}

}  // namespace
}  // namespace vell
