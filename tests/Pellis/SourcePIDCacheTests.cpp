/*
 * Checks how the PID cache behaves over time: when clean-ups run, when a request starts a scan,
 * how long a failed window is held off, and how requests from several threads mix with clean-ups.
 * The tests launch applications in the simulated world, start the cache, pass window records to
 * pids() or pid(), and judge the outcome from the answers and from counted log lines. Time moves
 * by explicit time.advance() calls, so limits can be tested to the millisecond.
 */
#include "tests/Pellis/SourcePIDCacheFixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <thread>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

using Answers = std::vector<std::optional<ProcessID>>;

class CacheTest : public SourcePIDCacheTest {
protected:
    // An application whose windows no scan can attribute: its tree offers no extras bar.
    sim::Pid launchUnresolvable(const std::vector<std::string>& autosaveNames) {
        // The application starts without items and loses its extras bar before the first one is
        // added.
        const sim::Pid pid = launchWithItems("com.example.owner");
        world.setExtrasMenuBar(pid, false);
        for (const auto& name : autosaveNames) addItem(pid, name);
        return pid;
    }

    // Tests compare this list with runningPIDs() as vectors, so the cache must hold the same
    // processes in the same order, without duplicates or leftovers.
    std::vector<ProcessID> recordedPIDs() const {
        std::vector<ProcessID> pids;
        for (const auto& record : cache->applications()) pids.push_back(record->pid());
        return pids;
    }
    std::vector<ProcessID> runningPIDs() {
        std::vector<ProcessID> pids;
        for (const auto& application : workspace.runningApplications()) pids.push_back(application.processIdentifier);
        return pids;
    }
};

TEST_F(CacheTest, ItsLifeBeginsWithTheWindowServersUnresponsiveTimeOutAtThreeSeconds) {
    makeCache();
    EXPECT_EQ(world.unresponsiveNotificationTimeout(), 3.0);
    EXPECT_THAT(systemLog.messages("Bridging"), IsEmpty());
}

TEST_F(CacheTest, AWindowServerThatRefusesTheTimeOutIsLoggedAndTheCacheGoesOn) {
    failNext("windowServer.setAppIsUnresponsiveNotificationTimeout", 1000);
    makeCache();
    EXPECT_THAT(systemLog.messages("Bridging"),
                ElementsAre("cgsEventSetAppIsUnresponsiveNotificationTimeout failed with error 1000: failure"));
    startCache();
    EXPECT_EQ(recordedPIDs(), runningPIDs());
}

// The first clean-up runs as the observers start; later ones when an application launches or quits and every
// 300 seconds.
TEST_F(CacheTest, CleanUpsFollowLaunchesQuitsAndEveryFiveMinutes) {
    const sim::Pid early = launchWithItems("com.example.early", {"early"});
    startCache();
    EXPECT_EQ(countOf("Starting observers for source PID cache"), 1u);
    EXPECT_EQ(countOf("Performing PID cache cleanup"), 1u);
    EXPECT_EQ(recordedPIDs(), runningPIDs());
    // Holding the shared pointer lets the later comparison tell the same record object from a new
    // one made for the same PID.
    const auto earlyRecord = recordFor(early);

    const sim::Pid late = launchWithItems("com.example.late");
    EXPECT_EQ(countOf("Performing PID cache cleanup"), 2u);
    EXPECT_EQ(recordedPIDs(), runningPIDs());
    EXPECT_EQ(recordFor(early), earlyRecord) << "a process still running keeps its record";

    world.quit(late);
    settle();
    EXPECT_EQ(countOf("Performing PID cache cleanup"), 3u);
    EXPECT_THAT(messages(), Contains(fmt::format("Cleaned up PID cache entries for terminated processes: [{}]", late)));
    EXPECT_EQ(recordedPIDs(), runningPIDs());

    world.activate(early);
    settle();
    EXPECT_EQ(countOf("Performing PID cache cleanup"), 3u) << "an activation changes no running application";
    // One millisecond short of the period nothing runs, at exactly 300 seconds the fourth clean-up
    // does, and another full period brings the fifth, so the timer repeats.
    time.advance(300s - 1ms);
    EXPECT_EQ(countOf("Performing PID cache cleanup"), 3u);
    time.advance(1ms);
    EXPECT_EQ(countOf("Performing PID cache cleanup"), 4u);
    time.advance(300s);
    EXPECT_EQ(countOf("Performing PID cache cleanup"), 5u);
    EXPECT_EQ(countStartingWith("Cleaned up PID cache entries"), 1u) << "only clean-ups that drop processes say so";
}

TEST_F(CacheTest, EveryRecordIsAnsweredInOrderAndOneRequestScansAtMostOnce) {
    const sim::Pid first = launchWithItems("com.example.first", {"one"});
    const sim::Pid second = launchWithItems("com.example.second", {"two"});
    launchUnresolvable({"three"});
    startCache();
    std::vector<WindowInfo> request;
    for (const auto& item : world.statusItems()) request.push_back(recordOf(item.id));
    ASSERT_EQ(request.size(), 3u);
    // The items come in creation order; after the swap the request reads three, two, one, so the
    // answers must be nothing, second, first.
    std::swap(request[0], request[2]);

    EXPECT_EQ(cache->pids(request), (Answers{std::nullopt, second, first}));
    EXPECT_EQ(scanCount(), 1u);
    EXPECT_EQ(cache->pids({}), Answers());
    EXPECT_EQ(scanCount(), 1u);
}

TEST_F(CacheTest, ARecordWithAnEmptyFrameNeverStartsAScan) {
    const sim::Pid owner = launchWithItems("com.example.owner", {"one"});
    startCache();
    auto record = recordOf(world.statusItems().back().id);
    ASSERT_EQ(world.statusItems().back().owner, owner);
    // No size at all, no width and no height each count as empty. Answers(1) is a vector with one
    // empty optional: the record still gets its place in the answer, without an owner.
    for (const Rect empty : {Rect{}, makeRect(10, 0, 0, 24), makeRect(10, 0, 30, 0)}) {
        record.bounds = empty;
        EXPECT_EQ(cache->pids({record}), Answers(1));
    }
    EXPECT_EQ(scanCount(), 0u);
}

// A window a scan leaves unresolved is not scanned for again for 5, then 15, then 60 seconds each time.
TEST_F(CacheTest, AnUnresolvedWindowIsScannedForAgainAfterFiveThenFifteenThenSixtySeconds) {
    launchUnresolvable({"one"});
    startCache();
    const auto record = recordOf(world.statusItems().back().id);

    const auto scansAfter = [&](Duration wait) {
        time.advance(wait);
        cache->pids({record});
        return scanCount();
    };
    // Counted from the first request, the scans fall at 0, 5, 20, 80 and 140 seconds: each failure
    // picks the next wait, and 60 repeats once reached. A request in between, such as the one at
    // 4.999 seconds, is held off without lengthening the wait.
    EXPECT_EQ(scansAfter(0s), 1u);
    EXPECT_EQ(scansAfter(5s - 1ms), 1u);
    EXPECT_EQ(scansAfter(1ms), 2u);
    EXPECT_EQ(scansAfter(15s - 1ms), 2u);
    EXPECT_EQ(scansAfter(1ms), 3u);
    EXPECT_EQ(scansAfter(60s - 1ms), 3u);
    EXPECT_EQ(scansAfter(1ms), 4u);
    EXPECT_EQ(scansAfter(60s), 5u);
}

// An expired entry that a clean-up drops starts the count afresh.
TEST_F(CacheTest, AnExpiredNegativeEntryDroppedByACleanUpStartsTheBackOffAgain) {
    launchUnresolvable({"one"});
    startCache();
    const auto record = recordOf(world.statusItems().back().id);
    cache->pids({record});
    time.advance(5s);
    cache->pids({record});  // the second failure: 15 seconds
    // At 20 seconds the 15-second entry has just expired, so cleanup() drops it. The third scan
    // then starts a 5-second wait and the request at 25 seconds scans again; had the failure count
    // survived, the wait would be 60 seconds and the total would stay at 3.
    time.advance(15s);
    cache->cleanup();
    cache->pids({record});
    EXPECT_EQ(scanCount(), 3u);
    time.advance(5s);
    cache->pids({record});
    EXPECT_EQ(scanCount(), 4u) << "counted as a first failure again";
}

// The negative cache holds only windows the scan listed: anything else is looked for on every request.
TEST_F(CacheTest, AWindowMissingFromTheItemListIsScannedForOnEveryRequest) {
    launchUnresolvable({"one"});
    startCache();
    // The copy keeps a real, non-empty frame, so the request is not turned away by the rule for
    // empty frames.
    WindowInfo gone = recordOf(world.statusItems().back().id);
    gone.windowID = 99999;
    cache->pids({gone});
    cache->pids({gone});
    EXPECT_EQ(scanCount(), 2u);
}

TEST_F(CacheTest, WithoutAccessibilityTrustNothingIsAnsweredOrRecorded) {
    launchWithItems("com.example.owner", {"one"});
    world.setAccessibilityTrusted(kServiceBundleIdentifier, false);
    startCache();
    const auto record = recordOf(world.statusItems().back().id);

    EXPECT_EQ(cache->pids({record}), Answers(1));
    EXPECT_EQ(cache->pids({record}), Answers(1));
    // scanCount() counts cache-miss lines, and the miss is logged even when trust is lacking, so
    // it reaches 2 although no batch resolution ran.
    EXPECT_EQ(scanCount(), 2u) << "no negative entry holds the next request off";
    EXPECT_EQ(countOf("SourcePIDCache.pid: AXHelpers.isProcessTrusted() returned false — accessibility permission "
                      "missing in XPC service"),
              2u);
    EXPECT_EQ(countOf("SourcePIDCache.pid: performing batch resolution via AX API"), 0u);
}

TEST_F(CacheTest, ANegativeHitIsLoggedOnlyWhenTheWindowIsAskedForOnItsOwn) {
    launchUnresolvable({"one"});
    startCache();
    const auto record = recordOf(world.statusItems().back().id);
    // This request fails and leaves the negative entry; the clock does not move before pid() is
    // called, so that call falls inside the 5-second wait.
    cache->pids({record});
    EXPECT_EQ(cache->pid(record), std::nullopt);
    EXPECT_THAT(messages(), Contains(fmt::format("SourcePIDCache.pid: negative cache hit for windowID {}, skipping scan",
                                                 record.windowID)));
    EXPECT_EQ(scanCount(), 1u);
}

// Requests come on the plumbing's threads while clean-ups run on the main loop.
TEST_F(CacheTest, ConcurrentRequestsAndCleanUpsShareTheCacheSafely) {
    launchWithItems("com.example.owner", {"one", "two"});
    startCache();
    // Filled before the threads start and only read afterwards, so they can share it by reference
    // without a lock.
    std::vector<WindowInfo> request;
    for (const auto& item : world.statusItems()) request.push_back(recordOf(item.id));

    std::vector<std::thread> clients;
    for (int client = 0; client < 4; ++client) {
        clients.emplace_back([&] {
            for (int round = 0; round < 20; ++round) EXPECT_EQ(cache->pids(request).size(), request.size());
        });
    }
    for (int round = 0; round < 20; ++round) cache->cleanup();
    for (auto& client : clients) client.join();
    // The number of scans depends on how the threads interleave, so no exact count can be expected
    // here.
    EXPECT_GE(scanCount(), 1u);
}

}  // namespace
}  // namespace vell::test
