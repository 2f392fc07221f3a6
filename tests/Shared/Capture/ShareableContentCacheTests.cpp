/*
 * Drives a content cache whose fetches the test finishes by hand, and checks which capture
 * rectangles are accepted. The fixture pairs one cache with one ControlledFetch: ask() starts a
 * caller and drains the loop, so on return the caller either has its cached answer or waits on a
 * parked fetch. The test then calls succeed() or fail() and drains the loop again before it reads
 * a result. Virtual time moves only through advance(), which makes the ages in the tests exact.
 */
#include "Platform/Concurrency/Continuation.h"
#include "Shared/Capture/CaptureRect.h"
#include "Shared/Capture/ShareableContentCache.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace vell {
namespace {

using namespace std::chrono_literals;

// A fetch the test finishes by hand, counting how often it was started and whether it was ever cancelled.
class ControlledFetch {
public:
    Task<int> fetch() {
        // Parking the continuation and counting it happen under one lock, so started() counts
        // fetches that have reached their wait, not calls of operation().
        const int value = co_await withContinuation<int>([this](Continuation<int> continuation) {
            std::lock_guard lock(mutex_);
            ++started_;
            pending_.push_back(std::move(continuation));
        });
        // Read after the wait, so a cancellation that came at some point during it still shows. A
        // fetch ended by fail() throws out of the co_await and does not get here.
        if (isTaskCancelled()) sawCancellation_ = true;
        co_return value;
    }

    // The operation holds this object by pointer, so it may run only while the ControlledFetch
    // lives.
    ShareableContentCache<int>::Fetch operation() {
        return [this] { return fetch(); };
    }

    void succeed(int value) {
        for (const auto& continuation : takePending()) continuation.resume(value);
    }
    void fail() {
        for (const auto& continuation : takePending()) {
            continuation.resumeThrowing(std::make_exception_ptr(std::runtime_error("no content")));
        }
    }

    int started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    bool sawCancellation() const { return sawCancellation_; }

private:
    // Empties the list under the lock but lets the caller resume outside it: a resumed coroutine
    // may start another fetch, which takes mutex_ again. The exchange also keeps a continuation
    // from being resumed twice.
    std::vector<Continuation<int>> takePending() {
        std::lock_guard lock(mutex_);
        return std::exchange(pending_, {});
    }

    mutable std::mutex mutex_;
    std::vector<Continuation<int>> pending_;
    int started_ = 0;
    bool sawCancellation_ = false;
};

class ShareableContentCacheTest : public test::VirtualTimeFixture {
protected:
    ShareableContentCache<int> cache;
    ControlledFetch source;

    TaskHandle<int> ask(Duration maxAge = 150ms) {
        auto handle = startTask(loop, cache.content(maxAge, source.operation()));
        time.runUntilIdle();
        return handle;
    }
    // A value the cache answers with at once, without a fetch.
    int cachedValue(Duration maxAge = 150ms) {
        auto handle = ask(maxAge);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(handle.isFinished()) << "the cache fetched instead of answering";
        return handle.result();
    }
    void fetchValue(int value) {
        // A maximum age of zero forces the fetch even when a value is cached, so the new value's
        // age counts from the current virtual time.
        auto handle = ask(0ms);
        source.succeed(value);
        time.runUntilIdle();
        ASSERT_EQ(handle.result(), value);
    }
};

TEST_F(ShareableContentCacheTest, CallersThatArriveDuringAFetchShareIt) {
    auto first = ask();
    auto second = ask();
    EXPECT_EQ(source.started(), 1);
    source.succeed(7);
    time.runUntilIdle();
    EXPECT_EQ(first.result(), 7);
    EXPECT_EQ(second.result(), 7);
    EXPECT_EQ(cachedValue(), 7);
}

TEST_F(ShareableContentCacheTest, AFailedFetchReachesEveryCallerAndTheNextCallFetchesAgain) {
    auto first = ask();
    auto second = ask();
    source.fail();
    time.runUntilIdle();
    EXPECT_THROW(first.result(), std::runtime_error);
    EXPECT_THROW(second.result(), std::runtime_error);
    // The failure itself is not cached: the retry starts a second fetch instead of getting the old
    // exception.
    auto retry = ask();
    EXPECT_EQ(source.started(), 2);
    source.succeed(3);
    time.runUntilIdle();
    EXPECT_EQ(retry.result(), 3);
}

TEST_F(ShareableContentCacheTest, ReusesTheValueForLessThanTheMaximumAge) {
    fetchValue(1);
    time.advance(149ms);
    EXPECT_EQ(cachedValue(), 1);
    // The limit is exclusive: at 149 ms the value is reused, at 149 + 1 = 150 ms it is not.
    time.advance(1ms);
    auto stale = ask();
    EXPECT_EQ(source.started(), 2) << "150 ms after the fetch the value is too old";
    source.succeed(2);
    time.runUntilIdle();
    EXPECT_EQ(stale.result(), 2);
    auto forced = ask(0ms);
    EXPECT_EQ(source.started(), 3) << "a maximum age of zero never takes the cached value";
    // The forced fetch is still parked here; finishing it leaves no caller waiting at the end of
    // the test.
    source.succeed(3);
    time.runUntilIdle();
}

TEST_F(ShareableContentCacheTest, AFailedFetchLeavesThePreviousValueInPlace) {
    fetchValue(1);
    time.advance(100ms);
    auto forced = ask(0ms);
    source.fail();
    time.runUntilIdle();
    EXPECT_THROW(forced.result(), std::runtime_error);
    // The value is now 100 + 20 = 120 ms old, and the failed fetch at 100 ms has not dropped it.
    time.advance(20ms);
    EXPECT_EQ(cachedValue(), 1) << "still within 150 ms of the value's own fetch";
}

TEST_F(ShareableContentCacheTest, ACancelledCallerNeitherCancelsTheFetchNorMissesItsResult) {
    auto cancelled = ask();
    auto joined = ask();
    // This caller is the one that started the fetch, so the fetch must not run as part of its
    // task, or the cancellation would reach it.
    cancelled.cancel();
    time.runUntilIdle();
    EXPECT_FALSE(cancelled.isFinished()) << "the wait goes on to the fetch's end";
    source.succeed(5);
    time.runUntilIdle();
    EXPECT_FALSE(source.sawCancellation());
    EXPECT_EQ(joined.result(), 5);
    EXPECT_EQ(cancelled.result(), 5);
    EXPECT_EQ(cachedValue(), 5);
}

TEST(CaptureRect, AllowsOnlyFinitePositiveRectanglesOfAtMost16384ScaledPixels) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double notANumber = std::nan("");
    struct Case {
        Rect rect;
        double scale;
        bool allowed;
    };
    // Size is bounded after scaling, position only has to be finite: 16384 wide passes at scale 1
    // even from a negative origin, while at scale 2 it makes 32768 pixels and fails. NaN compares
    // false with everything, so a check that only asks "too large?" or "not positive?" would let
    // it through.
    for (const Case& check : {
             Case{makeRect(0, 0, 30, 37), 2, true},
             Case{makeRect(-500, -10, 16384, 1), 1, true},
             Case{makeRect(0, 0, 16384, 1), 2, false},
             Case{makeRect(0, 0, 8192.2, 1), 2, true},    // 16384.4 pixels round to 16384
             Case{makeRect(0, 0, 8192.25, 1), 2, false},  // 16384.5 pixels round to 16385
             Case{makeRect(0, 0, 1, 16385), 1, false},
             Case{makeRect(0, 0, 0, 10), 1, false},
             Case{makeRect(0, 0, 10, -5), 1, false},
             Case{makeRect(infinity, 0, 10, 10), 1, false},
             Case{makeRect(0, notANumber, 10, 10), 1, false},
             Case{makeRect(0, 0, infinity, 10), 1, false},
             Case{makeRect(0, 0, 10, 10), 0, false},
             Case{makeRect(0, 0, 10, 10), -1, false},
             Case{makeRect(0, 0, 10, 10), infinity, false},
             Case{makeRect(0, 0, 10, 10), notANumber, false},
         }) {
        EXPECT_EQ(isValidCaptureRect(check.rect, check.scale), check.allowed)
            << check.rect.minX() << " " << check.rect.minY() << " " << check.rect.width() << "x" << check.rect.height()
            << " at " << check.scale;
    }
}

}  // namespace
}  // namespace vell
