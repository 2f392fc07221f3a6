/*
 * Drives the image cache's record of capture failures directly: tests report failures or successes
 * for a tag, then read back the record, the blacklist answer and the logged lines. The third
 * failure blacklists an item, a record lapses 30 seconds after its last failure, and a success
 * removes it at once. Tests step the clock with `time.advance`, which lets them check both sides
 * of the 30 second limit to the millisecond.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "tests/Vell/ItemManager/TestItems.h"

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CaptureBlacklistTest : public test::ImageCacheTest {
protected:
    static MenuBarItem item(const std::string& bundle) { return test::itemWithTag(tagOf(bundle)); }
    void fail(const MenuBarItem& failing, int times = 1) {
        for (int failure = 0; failure < times; ++failure) cache.recordCaptureFailure(failing, WallClock::now());
    }
    // A missing record reads as 0, so an expected count of 0 stands for a record that has been
    // removed.
    std::int64_t failures(const MenuBarItem& failing) const {
        const auto record = cache.failureRecord(failing.tag);
        return record ? record->failureCount : 0;
    }

    const MenuBarItem flaky = item("flaky");
    const MenuBarItem other = item("other");
};

TEST_F(CaptureBlacklistTest, ThreeFailuresBlacklistAnItemForThirtySecondsAndThenItStartsAfresh) {
    fail(flaky, 2);
    EXPECT_FALSE(cache.isBlacklisted(flaky.tag));
    EXPECT_THAT(cacheLines.sinceLastLook(), IsEmpty());

    fail(flaky);
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("INFO Item blacklisted after 3 failures: " + flaky.logDescription() +
                            " (will retry after 30.0s cooldown)"));
    EXPECT_TRUE(cache.isBlacklisted(flaky.tag));
    // A failure of an item already blacklisted still raises the count, here from 3 to 4, but logs
    // no second line.
    fail(flaky);
    EXPECT_THAT(cacheLines.sinceLastLook(), IsEmpty()) << "later failures are counted silently";
    EXPECT_EQ(failures(flaky), 4);

    time.advance(30s - 1ms);
    EXPECT_TRUE(cache.isBlacklisted(flaky.tag));
    time.advance(1ms);
    EXPECT_FALSE(cache.isBlacklisted(flaky.tag)) << "the cooldown is over at exactly 30 s";
    EXPECT_EQ(failures(flaky), 0) << "the record is gone";
    fail(flaky, 2);
    EXPECT_FALSE(cache.isBlacklisted(flaky.tag)) << "three new failures are needed";
}

TEST_F(CaptureBlacklistTest, AnyFailurePrunesRecordsWhoseLastFailureIsThirtySecondsOld) {
    struct Case {
        Duration quiet;
        std::int64_t left;
    };
    for (const Case& testCase : {Case{30s - 1ms, 2}, Case{30s, 0}, Case{31s, 0}}) {
        SCOPED_TRACE(toSeconds(testCase.quiet));
        cache.clearAll();
        fail(flaky, 2);
        time.advance(testCase.quiet);
        // The failure of another item does the pruning: after 29.999 s of quiet both failures of
        // `flaky` are kept, after 30 s its record goes.
        fail(other);
        EXPECT_EQ(failures(flaky), testCase.left);
        EXPECT_EQ(failures(other), 1) << "the record just written stays";
    }
    cache.clearAll();
    fail(flaky, 3);
    time.advance(30s);
    fail(other);
    EXPECT_EQ(failures(flaky), 0) << "an expired blacklisting is pruned too";
}

TEST_F(CaptureBlacklistTest, ASuccessRemovesTheRecordAndReportsARecoveryAfterTwoFailures) {
    struct Case {
        int failures;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {0, {}},
        {1, {}},
        {2, {"INFO Item recovered after 2 previous failures: " + flaky.logDescription()}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.failures);
        // With 0 failures nothing is recorded, so the first case reports a success for an item
        // that has no record.
        fail(flaky, testCase.failures);
        // Discards the lines logged by the failures, leaving only those of the success to compare.
        cacheLines.sinceLastLook();
        cache.recordCaptureSuccess(flaky);
        EXPECT_EQ(cacheLines.sinceLastLook(), testCase.lines);
        EXPECT_FALSE(cache.failureRecord(flaky.tag));
    }
}

}  // namespace
}  // namespace vell
