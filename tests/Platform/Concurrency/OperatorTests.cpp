/*
 * Checks the publisher operators on one thread, from values sent into a subject to what a
 * PublisherRecording at the end of the chain holds. Chains that take int and give int share a
 * table, run by a single parameterised test. Separate tests cover what a table of sent and
 * expected values can't show: state kept for each subscription, cancellation, combineLatest, and
 * switchToLatest with inner publishers that deliver at once or through the loop.
 */
#include "Platform/Concurrency/CombineLatest.h"
#include "Platform/Concurrency/Compact.h"
#include "Platform/Concurrency/CurrentValueSubject.h"
#include "Platform/Concurrency/DropFirst.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Concurrency/SwitchToLatest.h"
#include "tests/Platform/Concurrency/PublisherRecording.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One row of the table. The chain is a function applied to the publisher of the test's own
// subject, so rows share no subject or subscription; having int at both ends lets chains with
// other types in between use the same test.
struct ChainCase {
    const char* name;
    std::function<Publisher<int>(const Publisher<int>&)> chain;
    std::vector<int> sent;
    std::vector<int> expected;
    friend void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }
};

class OperatorChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(OperatorChainTest, PublishesTheExpectedValues) {
    PassthroughSubject<int> subject;
    test::PublisherRecording<int> recording(GetParam().chain(subject.publisher()));
    for (int value : GetParam().sent) subject.send(value);
    EXPECT_THAT(recording.values, ElementsAreArray(GetParam().expected));
}

// The empty optional for odd values gives compact() something to drop; even values come out of it
// unwrapped.
std::optional<int> evenOnly(int value) { return value % 2 == 0 ? std::optional(value) : std::nullopt; }

// removeDuplicates compares neighbours only, so the 1 that returns after the 2s is published
// again. In removeDuplicatesAfterMap it sees the mapped values: 10, 12 and 19 become 1, 20 becomes
// 2, and 5 and 7 become 0.
INSTANTIATE_TEST_SUITE_P(
    Operators, OperatorChainTest,
    ::testing::Values(
        ChainCase{"map",
                  [](const Publisher<int>& p) { return p | map([](int v) { return v * 2; }); },
                  {1, 2, 3},
                  {2, 4, 6}},
        ChainCase{"mapChangesType",
                  [](const Publisher<int>& p) {
                      // 7, 42 and 100 become strings of one, two and three digits, and their
                      // lengths are published.
                      return p | map([](int v) { return std::to_string(v); }) |
                             map([](const std::string& s) { return static_cast<int>(s.size()); });
                  },
                  {7, 42, 100},
                  {1, 2, 3}},
        ChainCase{"filter",
                  [](const Publisher<int>& p) { return p | filter([](int v) { return v > 2; }); },
                  {1, 3, 2, 4},
                  {3, 4}},
        ChainCase{"dropFirst", [](const Publisher<int>& p) { return p | dropFirst(); }, {1, 2, 1}, {2, 1}},
        ChainCase{"dropFirstOfOne", [](const Publisher<int>& p) { return p | dropFirst(); }, {1}, {}},
        ChainCase{"compact",
                  [](const Publisher<int>& p) { return p | map(evenOnly) | compact(); },
                  {1, 2, 3, 4},
                  {2, 4}},
        ChainCase{"removeDuplicates",
                  [](const Publisher<int>& p) { return p | removeDuplicates(); },
                  {1, 1, 2, 2, 2, 1, 3, 3},
                  {1, 2, 1, 3}},
        ChainCase{"removeDuplicatesAfterMap",
                  [](const Publisher<int>& p) { return p | map([](int v) { return v / 10; }) | removeDuplicates(); },
                  {10, 12, 19, 20, 5, 7},
                  {1, 2, 0}},
        ChainCase{"mergeWithItself",
                  [](const Publisher<int>& p) { return merge(p, p | map([](int v) { return -v; })); },
                  {1, 2},
                  {1, -1, 2, -2}},
        ChainCase{"mergeOfThree",
                  [](const Publisher<int>& p) {
                      // 5 passes the first and the third filter and so arrives twice; 10 passes
                      // only the second.
                      return merge(p | filter([](int v) { return v < 10; }), p | filter([](int v) { return v >= 10; }),
                                   p | filter([](int v) { return v == 5; }));
                  },
                  {5, 10},
                  {5, 5, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OperatorTest, EachSubscriptionHasItsOwnOperatorState) {
    PassthroughSubject<int> subject;
    // One chain is subscribed to twice. Were the last value seen kept in the chain and not in the
    // subscription, the second recording would miss its 1.
    auto distinct = subject.publisher() | removeDuplicates();
    test::PublisherRecording<int> first(distinct);
    subject.send(1);
    test::PublisherRecording<int> second(distinct);
    subject.send(1);

    EXPECT_THAT(first.values, ElementsAre(1));
    EXPECT_THAT(second.values, ElementsAre(1)) << "a new subscription has seen nothing yet";
}

TEST(OperatorTest, EachSubscriptionDropsItsOwnFirstValue) {
    CurrentValueSubject<int> subject(1);
    // The first recording drops 1 and the second drops 2, the value current when each subscribes,
    // so only later sends remain.
    auto changes = subject.publisher() | dropFirst();
    test::PublisherRecording<int> first(changes);
    subject.send(2);
    test::PublisherRecording<int> second(changes);
    subject.send(3);

    EXPECT_THAT(first.values, ElementsAre(2, 3));
    EXPECT_THAT(second.values, ElementsAre(3)) << "the current value a new subscription gets is dropped";
}

TEST(OperatorTest, CancellingAChainDetachesFromTheSource) {
    PassthroughSubject<int> subject;
    // Calls are counted inside map, because a recording that merely ignored values would look the
    // same from its end of the chain.
    int calls = 0;
    auto chain = subject.publisher() | map([&](int v) {
                     ++calls;
                     return v;
                 });
    test::PublisherRecording<int> recording(chain);
    subject.send(1);
    recording.subscription.cancel();
    subject.send(2);

    EXPECT_EQ(calls, 1) << "the operator no longer runs for the cancelled subscription";
}

TEST(OperatorTest, CombineLatestPairsTheLatestOfBothOnceBothHavePublished) {
    PassthroughSubject<int> count;
    PassthroughSubject<std::string> label;
    test::PublisherRecording<std::pair<int, std::string>> recording(
        combineLatest(count.publisher(), label.publisher()));

    // With no label yet there is nothing to pair: 2 replaces 1, and the first label pairs with 2
    // only.
    count.send(1);
    count.send(2);
    EXPECT_THAT(recording.values, IsEmpty());
    label.send("a");
    count.send(3);
    label.send("b");

    using Pair = std::pair<int, std::string>;
    EXPECT_THAT(recording.values, ElementsAre(Pair{2, "a"}, Pair{3, "a"}, Pair{3, "b"}));
}

TEST(OperatorTest, CombineLatestOfCurrentValuesPublishesAtOnce) {
    CurrentValueSubject<bool> enabled(true);
    CurrentValueSubject<int> width(30);
    test::PublisherRecording<std::pair<bool, int>> recording(combineLatest(enabled.publisher(), width.publisher()));
    // Cancelled before the send of 40, so the single pair can only come from the two current
    // values at the time of subscribing.
    recording.subscription.cancel();
    width.send(40);

    EXPECT_THAT(recording.values, ElementsAre(std::pair{true, 30}));
}

class SwitchToLatestTest : public test::VirtualTimeFixture {};

TEST_F(SwitchToLatestTest, PublishesOnlyTheLatestInnerPublisher) {
    PassthroughSubject<Publisher<int>> outer;
    PassthroughSubject<int> first;
    CurrentValueSubject<int> second(20);
    test::PublisherRecording<int> recording(outer.publisher() | switchToLatest());

    outer.send(first.publisher());
    first.send(1);
    outer.send(second.publisher());  // a current value arrives at once
    first.send(2);
    second.send(21);

    EXPECT_THAT(recording.values, ElementsAre(1, 20, 21));

    recording.subscription.cancel();
    second.send(22);
    EXPECT_THAT(recording.values, ElementsAre(1, 20, 21)) << "cancelling detaches from the inner publisher too";
}

TEST_F(SwitchToLatestTest, ValuesOfTheOldInnerStillQueuedAreDroppedOnSwitching) {
    PassthroughSubject<Publisher<int>> outer;
    PassthroughSubject<int> first;
    PassthroughSubject<int> second;
    test::PublisherRecording<int> recording(outer.publisher() | switchToLatest());

    // receiveOn puts the loop between the inner publisher and the switch, so 1 has left its
    // subject but not arrived when the switch comes.
    outer.send(first.publisher() | receiveOn(loop));
    first.send(1);  // queued on the loop
    outer.send(second.publisher());
    second.send(2);
    // Running the loop gives the queued 1 its chance to arrive; checking sooner would pass even if
    // it were not dropped.
    time.runUntilIdle();

    EXPECT_THAT(recording.values, ElementsAre(2));
}

}  // namespace
}  // namespace vell
