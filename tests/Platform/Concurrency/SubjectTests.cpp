/*
 * Receivers are attached through a subject's publisher, either with a sink() callback or with a
 * recording that collects values, and the tests compare what each one got, in order. They cover
 * what a new receiver gets on attaching, what happens when a receiver cancels, sends or throws in
 * the middle of a delivery, and what a publisher still does once its subject is destroyed.
 * Everything runs on the test thread, and each check follows the last send() with no waiting, so
 * the values must have been delivered by the time it returns.
 */
#include "Platform/Concurrency/CurrentValueSubject.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "tests/Platform/Concurrency/PublisherRecording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SubjectTest, CurrentValueSubjectGivesNewReceiversTheCurrentValueFirst) {
    CurrentValueSubject<std::string> subject("idle");
    test::PublisherRecording<std::string> early(subject.publisher());
    subject.send("busy");
    test::PublisherRecording<std::string> late(subject.publisher());
    subject.send("done");

    EXPECT_EQ(subject.value(), "done");
    EXPECT_THAT(early.values, ElementsAre("idle", "busy", "done"));
    EXPECT_THAT(late.values, ElementsAre("busy", "done"));
}

TEST(SubjectTest, PassthroughSubjectDeliversOnlyWhatIsSentAfterSubscribing) {
    PassthroughSubject<int> subject;
    subject.send(1);
    test::PublisherRecording<int> first(subject.publisher());
    subject.send(2);
    test::PublisherRecording<int> second(subject.publisher());
    subject.send(3);

    EXPECT_THAT(first.values, ElementsAre(2, 3));
    EXPECT_THAT(second.values, ElementsAre(3));
}

TEST(SubjectTest, ReceiverCancellingItselfGetsNothingMore) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    Subscription subscription;
    // The handle is declared before the sink because the callback captures it by reference.
    // Nothing is sent until the assignment is done, so the callback finds its own live
    // subscription there.
    subscription = subject.publisher().sink([&](int value) {
        received.push_back(value);
        if (value == 2) subscription.cancel();
    });

    for (int value : {1, 2, 3}) subject.send(value);

    EXPECT_THAT(received, ElementsAre(1, 2));
}

TEST(SubjectTest, ReceiverCancelledByAnEarlierOneMissesTheValueBeingDelivered) {
    PassthroughSubject<int> subject;
    std::vector<std::string> log;
    // Declared ahead of the first receiver, which cancels it. The result also depends on receivers
    // being served in the order they subscribed.
    Subscription second;
    auto first = subject.publisher().sink([&](int value) {
        log.push_back("first " + std::to_string(value));
        second.cancel();
    });
    second = subject.publisher().sink([&](int value) { log.push_back("second " + std::to_string(value)); });

    subject.send(1);

    EXPECT_THAT(log, ElementsAre("first 1"));
}

TEST(SubjectTest, ValueSentFromInsideAReceiverReachesEveryoneAfterTheCurrentOne) {
    PassthroughSubject<int> subject;
    auto echo = subject.publisher().sink([&](int value) {
        // This send happens while 1 is still on its way to the later receiver. Delivered at once,
        // 2 would overtake it and the recording would read 2, 1.
        if (value == 1) subject.send(2);
    });
    test::PublisherRecording<int> after(subject.publisher());

    subject.send(1);

    EXPECT_THAT(after.values, ElementsAre(1, 2)) << "values arrive in the order they were sent";
}

TEST(SubjectTest, ThrowingReceiverDoesNotStopLaterDeliveries) {
    PassthroughSubject<int> subject;
    auto failing = subject.publisher().sink([](int value) {
        if (value == 1) throw std::runtime_error("receiver failed");
    });
    test::PublisherRecording<int> recording(subject.publisher());

    // The exception reaches the sender and ends the delivery of 1 before the recording's turn, so
    // only 2 is recorded below.
    EXPECT_THROW(subject.send(1), std::runtime_error);
    subject.send(2);

    EXPECT_THAT(recording.values, ElementsAre(2));
}

TEST(SubjectTest, PublisherOutlivingItsSubjectIsSilentAndSubscriptionsStaySafe) {
    auto subject = std::make_unique<CurrentValueSubject<int>>(7);
    auto publisher = subject->publisher();
    test::PublisherRecording<int> before(publisher);
    // The publisher and the first recording's subscription both outlive the subject from here on.
    // Subscribing and cancelling afterwards must therefore not depend on the subject object.
    subject.reset();

    test::PublisherRecording<int> after(publisher);
    before.subscription.cancel();

    EXPECT_THAT(before.values, ElementsAre(7));
    EXPECT_THAT(after.values, ElementsAre(7)) << "the last value is still the current one";
}

TEST(SubjectTest, OptionalValuesAreValuesToo) {
    CurrentValueSubject<std::optional<int>> subject(std::nullopt);
    test::PublisherRecording<std::optional<int>> recording(subject.publisher());
    subject.send(3);
    subject.send(std::nullopt);

    EXPECT_THAT(recording.values, ElementsAre(std::nullopt, 3, std::nullopt));

    PassthroughSubject<std::optional<int>> passthrough;
    test::PublisherRecording<std::optional<int>> silent(passthrough.publisher());
    EXPECT_THAT(silent.values, IsEmpty()) << "an empty optional is not mistaken for a current value";
}

}  // namespace
}  // namespace vell
