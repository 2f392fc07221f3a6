/*
 * Checks publishers whose values cross threads: sent from several at once, moved to a loop by
 * receiveOn or debounce, joined or cancelled while another thread sends, or awaited on a different
 * loop from the one that sets them. Plain threads send in real time, while the fixture's loop does
 * its work only when a test runs it, so values queued there can be cancelled first. Received
 * values go into plain vectors, which the tests read only after joining the senders.
 */
#include "Platform/Concurrency/CurrentValueSubject.h"
#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/LoopThread.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "tests/Platform/Concurrency/PublisherRecording.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kSenders = 4;
// Each sender owns a block of 300 numbers, so a value tells who sent it: 750 / 300 is 2, and
// sender 2 sends 600 to 899.
constexpr int kValuesPerSender = 300;

// Sends sender * kValuesPerSender + i, for i counting up, from `kSenders` threads at once.
void sendFromManyThreads(PassthroughSubject<int>& subject) {
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([&subject, sender] {
            for (int i = 0; i < kValuesPerSender; ++i) subject.send(sender * kValuesPerSender + i);
        });
    }
    for (auto& thread : senders) thread.join();
}

// Every value arrived once, and each sender's values in the order it sent them.
void expectEverySendersValuesInOrder(const std::vector<int>& received) {
    // With the size fixed at 1200 and each sender's values strictly rising within its own 300
    // numbers, none can be missing or doubled.
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kSenders * kValuesPerSender));
    std::vector<int> lastBySender(kSenders, -1);
    for (int value : received) {
        auto& last = lastBySender[static_cast<std::size_t>(value / kValuesPerSender)];
        EXPECT_GT(value, last);
        last = value;
    }
}

class PublisherThreadingTest : public test::VirtualTimeFixture {};

TEST_F(PublisherThreadingTest, ValuesSentFromManyThreadsLandOnTheMainLoop) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    bool allOnMain = true;
    auto subscription = subject.publisher() | receiveOn(mainExecutor()) | sink([&](int value) {
                            allOnMain = allOnMain && isOnMainActor();
                            received.push_back(value);
                        });

    sendFromManyThreads(subject);
    time.runUntilIdle();

    EXPECT_TRUE(allOnMain);
    expectEverySendersValuesInOrder(received);
}

TEST_F(PublisherThreadingTest, ReceiverRunsForOneValueAtATimeWhateverThreadsSend) {
    PassthroughSubject<int> subject;
    std::vector<int> received;  // unguarded on purpose: the subject must never run this receiver concurrently
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto subscription = subject.publisher().sink([&](int value) {
        // fetch_add returns the count before adding, so anything but 0 means another call had
        // entered and not yet left.
        if (inside.fetch_add(1) != 0) overlapped = true;
        received.push_back(value);
        inside.fetch_sub(1);
    });

    sendFromManyThreads(subject);

    EXPECT_FALSE(overlapped);
    expectEverySendersValuesInOrder(received);
}

TEST_F(PublisherThreadingTest, NewReceiverStartsFromTheCurrentValueWhileAnotherThreadSends) {
    constexpr int kLast = 2000;
    constexpr std::size_t kReceivers = 100;
    CurrentValueSubject<int> subject(0);
    std::thread sender([&] {
        for (int i = 1; i <= kLast; ++i) subject.send(i);
    });
    // A new receiver each time the value has moved on, so that receivers join all along the sends.
    std::vector<std::unique_ptr<test::PublisherRecording<int>>> recordings;
    // Stops at 100 receivers or once one has joined at 2000, as the sender may finish before that
    // many have joined. Starting at -1 makes the first value read, 0 or later, count as new.
    for (int joinedAt = -1; recordings.size() < kReceivers && joinedAt < kLast;) {
        const int current = subject.value();
        if (current == joinedAt) {
            std::this_thread::yield();
            continue;
        }
        joinedAt = current;
        recordings.push_back(std::make_unique<test::PublisherRecording<int>>(subject.publisher()));
    }
    sender.join();

    for (const auto& recording : recordings) {
        const auto& values = recording->values;
        ASSERT_FALSE(values.empty());
        // Looks for neighbours where the earlier is not smaller than the later; finding none means
        // the values rise strictly, with no repeat where the current value meets those sent live.
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end(), std::greater_equal<>()), values.end())
            << "the current value first, then only newer ones";
        EXPECT_EQ(values.back(), kLast);
    }
}

TEST_F(PublisherThreadingTest, CancellingOnTheLoopDropsValuesStillQueuedThere) {
    PassthroughSubject<int> subject;
    test::PublisherRecording<int> recording(subject.publisher() | receiveOn(loop));
    std::thread([&] {
        for (int i = 0; i < 3; ++i) subject.send(i);
    }).join();

    // The sending thread is joined, so all three values are queued on the loop by now, and none is
    // delivered yet because the loop has not run.
    recording.subscription.cancel();
    time.runUntilIdle();

    EXPECT_THAT(recording.values, IsEmpty());
}

TEST_F(PublisherThreadingTest, CancellingFromAnotherThreadStopsDeliveryOnceItReturns) {
    PassthroughSubject<int> subject;
    std::vector<int> received;  // written on the sending thread only
    auto subscription = subject.publisher().sink([&](int value) { received.push_back(value); });
    std::atomic<bool> cancelled{false};
    // Touched by the sender alone until it is joined, so it needs no atomic.
    int firstSentAfterCancel = -1;

    std::thread sender([&] {
        for (int i = 0; firstSentAfterCancel < 0 || i < firstSentAfterCancel + 100; ++i) {
            // The flag is set after cancel() has returned and read before the send, so no value
            // from this i on may arrive. Values sent while cancel() was under way may go either
            // way and are not judged.
            if (firstSentAfterCancel < 0 && cancelled.load()) firstSentAfterCancel = i;
            subject.send(i);
        }
    });
    std::thread canceller([&] {
        subscription.cancel();
        cancelled = true;
    });
    canceller.join();
    sender.join();

    EXPECT_TRUE(received.empty() || received.back() < firstSentAfterCancel);
}

TEST_F(PublisherThreadingTest, DebounceKeepsOnlyTheLastOfABurstFromAnotherThread) {
    PassthroughSubject<int> subject;
    test::PublisherRecording<int> recording(subject.publisher() | debounce(100ms, loop));
    std::thread([&] {
        for (int i = 1; i <= 500; ++i) subject.send(i);
    }).join();

    time.advance(1s);

    EXPECT_THAT(recording.values, ElementsAre(500));
    // Virtual time stands still during the burst, so all 500 sends share one instant and the last
    // falls due 100ms after it.
    EXPECT_THAT(recording.instants, ElementsAre(100ms));
}

Task<std::vector<int>> takeValues(AsyncValues<int> values, std::size_t count) {
    std::vector<int> taken;
    while (taken.size() < count) {
        auto value = co_await values.next();
        if (!value) break;
        taken.push_back(*value);
    }
    co_return taken;
}

TEST_F(PublisherThreadingTest, PropertySetOnAnotherLoopResumesItsConsumerOnTheConsumersLoop) {
    Observable<int> property(0);
    LoopThread other("test.setter");
    auto consumer = startTask(loop, takeValues(property.values(), 2));
    // Lets the consumer take 0 and wait, so that the set of 7 has to resume it from the other
    // thread.
    time.runUntilIdle();

    other.loop().post([&] { property.set(7); });
    time.runUntilIdle();

    ASSERT_TRUE(consumer.isFinished());
    EXPECT_THAT(consumer.result(), ElementsAre(0, 7));
}

}  // namespace
}  // namespace vell
