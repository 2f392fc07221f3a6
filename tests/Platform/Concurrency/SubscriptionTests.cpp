/*
 * A Subscription runs its cancellation when it is cancelled, destroyed or replaced, and a
 * SubscriptionSet does the same for the subscriptions moved into it. The tests count cancellations
 * directly, or send one value before letting go and one after, and check that the second never
 * arrives. They also let go from inside a running receiver, and turn a whole set into one
 * Subscription.
 */
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "tests/Platform/Concurrency/PublisherRecording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vell {
namespace {

using ::testing::ElementsAre;

TEST(SubscriptionTest, CancelRunsTheCancellationOnceWhateverEndsIt) {
    // The count is shared by both halves of the test: the first subscription takes it to 1, and
    // the one moved into the target takes it to 2.
    int cancellations = 0;
    {
        Subscription subscription([&] { ++cancellations; });
        EXPECT_TRUE(subscription.isActive());
        subscription.cancel();
        subscription.cancel();
        EXPECT_FALSE(subscription.isActive());
    }
    EXPECT_EQ(cancellations, 1) << "destroying a cancelled subscription does not cancel again";

    Subscription moved([&] { ++cancellations; });
    Subscription target(std::move(moved));
    EXPECT_FALSE(moved.isActive()) << "a moved-from subscription is inert";
    // The assigned subscription is empty and adds nothing to the count, so the step from 1 to 2
    // comes from the cancellation the target took over from the moved-from one.
    target = Subscription();
    EXPECT_EQ(cancellations, 2) << "replacing a subscription cancels the one it held";
}

struct DetachCase {
    const char* name;
    std::function<void(Subscription&, SubscriptionSet&)> detach;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // the object's raw bytes.
    friend void PrintTo(const DetachCase& c, std::ostream* out) { *out << c.name; }
};

class SubscriptionDetachTest : public ::testing::TestWithParam<DetachCase> {};

// Each way of letting go of a subscription, taken after the first value: the second never arrives.
TEST_P(SubscriptionDetachTest, ReceiverGetsNothingAfterwards) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    Subscription subscription = subject.publisher().sink([&](int value) { received.push_back(value); });
    SubscriptionSet set;
    subject.send(1);

    GetParam().detach(subscription, set);
    subject.send(2);

    EXPECT_THAT(received, ElementsAre(1));
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and free of spaces, as in "setCancelled".
INSTANTIATE_TEST_SUITE_P(
    Ways, SubscriptionDetachTest,
    ::testing::Values(DetachCase{"cancelled", [](Subscription& s, SubscriptionSet&) { s.cancel(); }},
                      DetachCase{"destroyed",
                                 [](Subscription& s, SubscriptionSet&) { Subscription gone(std::move(s)); }},
                      DetachCase{"replaced", [](Subscription& s, SubscriptionSet&) { s = Subscription(); }},
                      DetachCase{"setCancelled",
                                 [](Subscription& s, SubscriptionSet& set) {
                                     set.add(std::move(s));
                                     set.cancelAll();
                                 }},
                      DetachCase{"setDestroyed",
                                 [](Subscription& s, SubscriptionSet& set) {
                                     set.add(std::move(s));
                                     // The local set takes over the member and is destroyed as the
                                     // lambda returns. The caller's set is still alive then, so
                                     // only the local one's destructor can have cancelled.
                                     SubscriptionSet gone(std::move(set));
                                 }},
                      DetachCase{"setReplaced",
                                 [](Subscription& s, SubscriptionSet& set) {
                                     set.add(std::move(s));
                                     set = SubscriptionSet();
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubscriptionTest, SetHeldByAReceiverCanBeClearedFromInsideIt) {
    PassthroughSubject<int> subject;
    SubscriptionSet set;
    std::vector<std::string> log;
    set.add(subject.publisher().sink([&](int value) {
        log.push_back("first " + std::to_string(value));
        // This cancels the subscription whose callback is running as well as the one still waiting
        // for the same value. The callback must stay usable until it returns.
        set.cancelAll();
    }));
    set.add(subject.publisher().sink([&](int value) { log.push_back("second " + std::to_string(value)); }));
    EXPECT_EQ(set.size(), 2u);

    subject.send(1);
    subject.send(2);

    EXPECT_THAT(log, ElementsAre("first 1")) << "the second receiver was cancelled before its turn";
    EXPECT_TRUE(set.isEmpty());
}

TEST(SubscriptionTest, SetAsOneSubscriptionCancelsEveryMember) {
    PassthroughSubject<int> subject;
    test::PublisherRecording<int> kept(subject.publisher());
    std::vector<int> received;
    SubscriptionSet set;
    set.add(subject.publisher().sink([&](int value) { received.push_back(value); }));
    // Multiplying by ten tells the two members apart: sending 1 logs 1 and 10, and a member that
    // survived the cancel would add 2 or 20.
    set.add(subject.publisher().sink([&](int value) { received.push_back(value * 10); }));
    // The set is given up as an rvalue, and from here the returned subscription alone controls
    // both members.
    Subscription both = std::move(set).asSubscription();
    subject.send(1);

    both.cancel();
    subject.send(2);

    EXPECT_THAT(received, ElementsAre(1, 10));
    EXPECT_THAT(kept.values, ElementsAre(1, 2)) << "other subscribers are unaffected";
}

}  // namespace
}  // namespace vell
