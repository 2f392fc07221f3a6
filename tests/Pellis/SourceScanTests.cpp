/*
 * Checks which application a scan names as the owner of a menu bar window: by an extras bar child
 * at the window's centre, by a title equal to a bundle identifier, by a title that names an
 * application with a child nearby, or by a marker window of equal width. Tests shape the
 * accessibility tree and the titles so that one rule is left to decide, then start the cache and
 * read its answers. Exact-title, marker-pair and title-identity matches write info lines, so
 * infos() tells which of them decided. The last tests cover how long found owners last,
 * simultaneous requests and unreadable attributes.
 */
#include "tests/Pellis/SourcePIDCacheFixture.h"
#include "Platform/Accessibility/ThreadSleep.h"
#include "tests/Support/RunLoopWait.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <thread>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Answers = std::vector<std::optional<ProcessID>>;

constexpr const char* kControlCenterBundle = "com.apple.controlcenter";

// A step past a limit that doubles hold exactly.
constexpr double kJustPast = 1.0 / 1024;

// Adds a running Control Center to the fixture, because the windows it shows for other
// applications belong to it, and shortcuts that lead from status items to the owners the cache
// answers.
class SourceScanTest : public SourcePIDCacheTest {
protected:
    // An item Control Center shows for `application`; without a name its window is one of Control Center's
    // generic slots ("Item-<n>").
    sim::StatusItemID hostedItem(sim::Pid application, const std::string& autosaveName = "", double length = 30) {
        sim::StatusItemDescription description;
        description.autosaveName = autosaveName;
        description.length = length;
        description.hostedFor = application;
        return world.createStatusItem(controlCenter, description);
    }
    sim::StatusItemID itemOf(sim::Pid owner, const std::string& autosaveName, double length = 30) {
        return addItem(owner, autosaveName, std::nullopt, length);
    }
    WindowID windowID(sim::StatusItemID item) const { return windowOf(item).number; }

    // The owners the service answers for the items, asked for all at once.
    Answers ownersOf(const std::vector<sim::StatusItemID>& items) {
        std::vector<WindowInfo> request;
        for (const auto item : items) request.push_back(recordOf(item));
        return cache->pids(request);
    }
    std::optional<ProcessID> ownerOf(sim::StatusItemID item) { return ownersOf({item}).front(); }

    // Keeps log order and drops other levels, so ElementsAre on the result also proves that no
    // second rule wrote an info line.
    std::vector<std::string> infos() const {
        std::vector<std::string> found;
        for (const auto& record : systemLog.records()) {
            if (record.category == "SourcePIDCache" && record.level == LogLevel::info) found.push_back(record.message);
        }
        return found;
    }

    // Launched while the fixture is constructed, so it runs before a test's own applications and
    // before the cache exists; the first clean-up therefore already finds it.
    sim::Pid controlCenter = launchWithItems(kControlCenterBundle);
};

// Control Center's bar keeps a child for its generic slot too; the slot rule leaves that one to the application.
TEST_F(SourceScanTest, EachItemGoesToTheApplicationWhoseExtrasBarHoldsIt) {
    const sim::Pid app = launchWithItems("com.example.app");
    const sim::Pid music = launchWithItems("com.apple.Music");
    const auto status = itemOf(app, "status");
    const auto wifi = itemOf(controlCenter, "com.apple.menuextra.wifi");
    const auto nowPlaying = hostedItem(music, "com.apple.menuextra.nowplaying");
    const auto slot = hostedItem(music);
    startCache();

    EXPECT_EQ(ownersOf({status, wifi, nowPlaying, slot}), (Answers{app, controlCenter, music, music}));
    EXPECT_EQ(scanCount(), 1u);
    // Four items give five children because the generic slot has one in Control Center's bar and
    // one in the bar of music. The three bars are those of app, music and Control Center, the
    // applications that have items here.
    EXPECT_THAT(messages(), Contains(fmt::format("SourcePIDCache.pid: batch resolution finished. Found 4 matches. "
                                                 "Requested windowID {} -> PID {} (checked 5 apps, 0 skipped by "
                                                 "negative cache, 3 with extras bar, 5 children, took 0.0 seconds)",
                                                 windowID(status), app)));
    EXPECT_THAT(infos(), IsEmpty()) << "the extras bars settle everything";
}

TEST_F(SourceScanTest, AGenericSlotWithOnlyControlCentersChildStaysUnresolved) {
    const sim::Pid barless = launchWithItems("com.example.barless");
    world.setExtrasMenuBar(barless, false);
    // The application offers no bar, which leaves the child in Control Center's own bar as the one
    // at the window's centre. The slot rule does not accept that child as proof of ownership, so
    // the answer stays empty rather than naming Control Center.
    const auto slot = hostedItem(barless);
    startCache();
    EXPECT_EQ(ownerOf(slot), std::nullopt);
}

// Within 1 point of the window's centre, as the platform's float frames may be off by a little.
TEST_F(SourceScanTest, AChildMatchesAWindowWhoseCentreLiesWithinOnePoint) {
    // The limit is inclusive and measured in a straight line, not per axis: {0.75, 0.75} lies
    // about 1.06 points away and fails although each part is below 1.
    const struct {
        Point offset;
        bool matches;
    } cases[] = {
        {{0, 0}, true},
        {{1, 0}, true},
        {{0, -1}, true},
        {{1 + kJustPast, 0}, false},
        {{0, 1 + kJustPast}, false},
        {{0.75, 0.75}, false},
    };
    const sim::Pid app = launchWithItems("com.example.app");
    for (const auto& testCase : cases) {
        const auto item = itemOf(app, "status");
        world.setItemAXOffset(item, testCase.offset);
        // A fresh cache for each case keeps found owners and negative entries of the case before
        // from deciding this one.
        cache.reset();
        startCache();
        EXPECT_EQ(ownerOf(item).has_value(), testCase.matches) << testCase.offset.x << ", " << testCase.offset.y;
        // Removing the item leaves the next case with a single child, so a neighbour's frame
        // cannot produce the match.
        world.removeStatusItem(item);
    }
}

TEST_F(SourceScanTest, DisabledChildrenOfOtherApplicationsAreSkippedButTheOwnApplicationsCount) {
    const sim::Pid app = launchWithItems("com.example.app");
    const sim::Pid vell = launchWithItems("com.dravik.Vell");
    const auto disabled = itemOf(app, "status");
    const auto own = itemOf(vell, "Vell.ControlItem.Hidden", 8);
    world.setItemAXEnabled(disabled, false);
    world.setItemAXEnabled(own, false);
    startCache();
    // Neither title equals a bundle identifier of a running application in this test, so the
    // disabled child of app leaves its window without an owner, while the child of com.dravik.Vell
    // counts in spite of being disabled.
    EXPECT_EQ(ownersOf({disabled, own}), (Answers{std::nullopt, vell}));
}

TEST_F(SourceScanTest, ATitleThatIsExactlyOneApplicationsIdentifierGoesToIt) {
    const sim::Pid host = launchWithItems("com.example.host");
    world.setExtrasMenuBar(host, false);
    const sim::Pid weather = launchWithItems("com.apple.weather");
    // The letter case differs from the identifier on purpose of the comparison: the match ignores
    // case, and the log line below shows the title in lower case. The host offers no bar and
    // weather has no child, so the title is what decides.
    const auto titled = itemOf(host, "COM.Apple.Weather");
    startCache();
    EXPECT_EQ(ownerOf(titled), weather);
    EXPECT_THAT(infos(), ElementsAre(fmt::format("SourcePIDCache exact-title resolution: windowID={} → PID {} via "
                                                 "title=com.apple.weather",
                                                 windowID(titled), weather)));
}

TEST_F(SourceScanTest, ATitleOfTwoRunningInstancesOrOfControlCenterIsNoExactMatch) {
    const sim::Pid host = launchWithItems("com.example.host");
    world.setExtrasMenuBar(host, false);
    launchWithItems("com.example.twin");
    launchWithItems("com.example.twin");
    // Two processes share this identifier, so the title cannot tell which of them is meant and the
    // window is left unresolved instead of going to the first one found.
    const auto twin = itemOf(host, "com.example.twin");
    // The width of 31 differs from the default 30 of the window above, so the two do not form a
    // pair of equal width either.
    const auto center = itemOf(host, kControlCenterBundle, 31);
    startCache();
    EXPECT_EQ(ownersOf({twin, center}), (Answers{std::nullopt, std::nullopt}));
    EXPECT_THAT(infos(), IsEmpty());
}

// A window whose title names an application goes to the nearest of that application's children, within 20 points.
TEST_F(SourceScanTest, ANamingTitleGoesToTheApplicationsNearestChildWithinTwentyPoints) {
    // These offsets are beyond the 1-point rule, so the title has to bring in the wider limit. It
    // is inclusive and straight-line too: {12, 16} is exactly 20 points away and matches, while 20
    // + 1/1024 does not.
    const struct {
        Point offset;
        bool matches;
    } cases[] = {
        {{20, 0}, true},
        {{0, -20}, true},
        {{12, 16}, true},
        {{20 + kJustPast, 0}, false},
        {{20.5, 0}, false},
    };
    const sim::Pid app = launchWithItems("com.example.app");
    for (const auto& testCase : cases) {
        const auto item = itemOf(app, "com.example.app.status");
        world.setItemAXOffset(item, testCase.offset);
        cache.reset();
        startCache();
        EXPECT_EQ(ownerOf(item), testCase.matches ? std::optional(app) : std::nullopt)
            << testCase.offset.x << ", " << testCase.offset.y;
        world.removeStatusItem(item);
    }
}

// An icon without a readable owner, and a marker of its width whose title is its application's identifier.
TEST_F(SourceScanTest, AnIconPairsWithTheMarkerOfItsWidth) {
    const sim::Pid app = launchWithItems("com.example.app");
    world.setExtrasMenuBar(app, false);
    const auto icon = itemOf(app, "Item-0", 22);
    const auto marker = hostedItem(app, "com.example.app", 22);
    // At 40 points this window does not share the width of 22 that ties the icon to its marker.
    // The expectation uses Contains because it concerns the icon's line alone, whatever else the
    // scan logs.
    itemOf(controlCenter, "com.apple.menuextra.battery", 40);
    startCache();
    EXPECT_EQ(ownerOf(icon), app);
    EXPECT_THAT(infos(), Contains(fmt::format("SourcePIDCache marker-pair resolution: windowID={} → PID {} via marker "
                                              "windowID={} (title=com.example.app)",
                                              windowID(icon), app, windowID(marker))));
}

TEST_F(SourceScanTest, ATitleThatIsARunningApplicationsIdentifierGoesToItWhenNoMarkerTookIt) {
    const sim::Pid vell = launchWithItems("com.dravik.Vell");
    world.setExtrasMenuBar(vell, false);
    // The title equals a running application's identifier, as in the weather test, yet the one
    // info line expected is that of the title-identity rule, so the exact-title rule must not have
    // taken the window.
    const auto titled = itemOf(vell, "com.dravik.Vell");
    startCache();
    EXPECT_EQ(ownerOf(titled), vell);
    EXPECT_THAT(infos(), ElementsAre(fmt::format("SourcePIDCache title-identity resolution: windowID={} → PID {} "
                                                 "(title=com.dravik.Vell)",
                                                 windowID(titled), vell)));
}

// Every listed window the scan left unresolved gets a negative entry; the summary is written all the same.
TEST_F(SourceScanTest, AScanThatResolvesNothingStillSummarisesAndHoldsEveryWindowOff) {
    const sim::Pid barless = launchWithItems("com.example.barless");
    world.setExtrasMenuBar(barless, false);
    const auto first = itemOf(barless, "one");
    const auto second = itemOf(barless, "two", 40);
    startCache();
    EXPECT_EQ(ownerOf(first), std::nullopt);
    // Control Center is among the applications checked but has no items here, and it is not
    // counted as having an extras bar.
    EXPECT_THAT(messages(), Contains(fmt::format("SourcePIDCache.pid: batch resolution finished. Found 0 matches. "
                                                 "Requested windowID {} -> PID nil (checked 4 apps, 0 skipped by "
                                                 "negative cache, 0 with extras bar, 0 children, took 0.0 seconds)",
                                                 windowID(first))));
    // The first request named one window, but its scan covered the whole item list and left a
    // negative entry for this one as well. After 5 seconds that entry has run out and the same
    // question scans again.
    EXPECT_EQ(ownerOf(second), std::nullopt);
    EXPECT_EQ(scanCount(), 1u) << "the other window was held off by the first scan";
    time.advance(5s);
    EXPECT_EQ(ownerOf(second), std::nullopt);
    EXPECT_EQ(scanCount(), 2u);
}

// Found owners stay until a clean-up finds their window or process gone; a scan that no longer matches a window
// keeps its answer.
TEST_F(SourceScanTest, FoundOwnersLastUntilTheirWindowOrProcessGoes) {
    const sim::Pid app = launchWithItems("com.example.app");
    const sim::Pid other = launchWithItems("com.example.other");
    const auto kept = itemOf(app, "kept");
    const auto removed = itemOf(app, "removed", 40);
    const auto quitting = itemOf(other, "quitting", 50);
    startCache();
    EXPECT_EQ(ownersOf({kept, removed, quitting}), (Answers{app, app, other}));

    // At 100 points the child is outside both the 1-point and the 20-point limit, so a new scan
    // cannot find this owner again. The uncached fresh window in the next request is what forces
    // that scan.
    world.setItemAXOffset(kept, {100, 0});
    const auto fresh = itemOf(app, "fresh", 60);
    EXPECT_EQ(ownersOf({fresh, kept}), (Answers{app, app})) << "a later scan's miss leaves the found owner";
    EXPECT_EQ(scanCount(), 2u);

    // Taken before the removal, since recordOf() needs the window to exist.
    const auto removedRecord = recordOf(removed);
    world.removeStatusItem(removed);
    // Quitting an application triggers the clean-up that also drops the entry of the removed
    // window. The request below then misses, scans for a window no longer listed and finds
    // nothing.
    world.quit(other);
    settle();
    EXPECT_EQ(cache->pids({removedRecord}), Answers{std::nullopt});
    EXPECT_EQ(scanCount(), 3u) << "its entry went with its window";
}

// The first request holds the scan lock while an application that stopped answering keeps it waiting; the second
// waits for the lock and then finds the window in the cache.
TEST_F(SourceScanTest, TwoRequestsForOneUncachedWindowRunOneScan) {
    const sim::Pid app = launchWithItems("com.example.app");
    itemOf(app, "known");
    startCache();
    // Scan number one, made while the application still answers; the counts below include it.
    ownersOf({world.statusItems().back().id});
    // The title names the application, which is what lets the scan find the child later, after the
    // first read of the children has been given up.
    const auto added = itemOf(app, "com.example.app.added", 40);
    const auto record = recordOf(added);
    world.setUnresponsive(app, true);

    const auto request = [&] { EXPECT_EQ(cache->pids({record}), Answers{app}); };
    std::thread first(request);
    ASSERT_TRUE(runUntil(loop, [] { return sleepingThreadCount() == 1; })) << "the first waits for the application";
    std::thread second(request);
    // The count of 3 is made of cache-miss lines: one from the known item and one from each
    // thread. Only two batch resolutions follow, because the second thread logs its miss before it
    // waits for the lock.
    ASSERT_TRUE(runUntil(loop, [&] { return scanCount() == 3; })) << "the second asks for the scan lock";
    {
        // The first thread is in the middle of a scan of this world, so the change is made under
        // the world's mutex.
        std::lock_guard lock(world.mutex());
        world.setUnresponsive(app, false);
    }
    // One second is the messaging timeout set by the fixture. The clock must move before the
    // joins, because the first thread sleeps in virtual time and the second waits for the lock it
    // holds.
    time.advance(1s);  // the children read the application never answered gives up; phase 3 finds the child
    first.join();
    second.join();

    EXPECT_EQ(countOf("SourcePIDCache.pid: performing batch resolution via AX API"), 2u);
    EXPECT_THAT(messages(), Contains(fmt::format("SourcePIDCache.pid: cache hit after scan lock for windowID {} -> PID {}",
                                                 record.windowID, app)));
}

TEST_F(SourceScanTest, FailedReadsCountAsNoValue) {
    const sim::Pid app = launchWithItems("com.example.app");
    const auto unreadable = itemOf(app, "unreadable");
    const auto readable = itemOf(app, "readable", 40);
    // A string where a frame belongs leaves this child without a position to match. Its sibling in
    // the same bar must still be resolved, so one bad value does not end the reading of the bar.
    world.plantAccessibilityAttribute(sim::AccessibilityElement::statusItem(app, unreadable), "AXFrame",
                                      sim::AccessibilityValue(std::string("not a frame")));
    startCache();
    EXPECT_EQ(ownersOf({unreadable, readable}), (Answers{std::nullopt, app}));
}

}  // namespace
}  // namespace vell::test
