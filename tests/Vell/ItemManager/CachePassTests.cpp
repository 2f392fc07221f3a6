#include "Vell/ItemManager/CacheActor.h"
#include "Vell/ItemManager/CacheGate.h"
#include "tests/Vell/ItemManager/CachePassFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

TEST_F(CachePassTest, APassPublishesTheItemsBetweenTheDividersAndSavesTheirOrder) {
    pass();

    const ItemCache& cache = manager.itemCache.get();
    ASSERT_TRUE(cache.displayID);
    EXPECT_EQ(manager.completedCacheCycles.get(), 1);
    EXPECT_THAT(cache.items(MenuBarSectionName::visible), Not(IsEmpty()));
    EXPECT_THAT(cache.items(MenuBarSectionName::hidden), Not(IsEmpty()));
    for (const MenuBarItem& item : cache.managedItems()) {
        EXPECT_NE(item.windowID, dividerWindow(MenuBarSectionName::hidden));
        EXPECT_NE(item.windowID, dividerWindow(MenuBarSectionName::alwaysHidden));
    }
    ASSERT_TRUE(manager.savedSectionOrder.get().contains("visible"));
    EXPECT_TRUE(defaults.value("MenuBarItemManager.savedSectionOrder"));
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("INFO Saved section order changed: ")));
    EXPECT_EQ(manager.cacheActor->cachedItemWindowIDs.size(), world.statusItems().size());
}

TEST_F(CachePassTest, APassSkipsItselfAfterAMoveWhileDraggingAndBehindAnotherPassAndStillResumesItsWaiter) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"move", [&] { manager.lastMoveOperationTimestamp.set(ContinuousClock::now() - std::chrono::seconds(1)); },
         "DEBUG Skipping menu bar item cache due to recent item movement"},
        {"drag", [&] { appState->isDraggingMenuBarItem.set(true); },
         "DEBUG Skipping menu bar item cache: user is cmd-dragging"},
        {"gate", [&] { manager.cacheGate->tryEnter(); },
         "DEBUG cacheItemsRegardless: serial cache operation already in progress, skipping"},
    };
    for (const auto& c : cases) {
        c.arrange();
        std::int64_t token = 0;
        bool resumed = false;
        auto wait = [&]() -> Task<void> {
            co_await withContinuation<void>(
                [&](Continuation<void> continuation) { token = manager.addBackgroundCacheWaiter(continuation); });
            resumed = true;
        };
        auto waiter = startTask(loop, wait());
        time.runUntilIdle();
        pass({.resolveSourcePID = true}, token);
        time.runUntilIdle();
        EXPECT_EQ(manager.completedCacheCycles.get(), 0) << c.name;
        EXPECT_TRUE(resumed) << c.name;
        EXPECT_THAT(logLines.sinceLastLook(), Contains(c.line)) << c.name;
        manager.lastMoveOperationTimestamp.set(std::nullopt);
        appState->isDraggingMenuBarItem.set(false);
        manager.cacheGate->leave();
    }
    manager.lastMoveOperationTimestamp.set(ContinuousClock::now() - std::chrono::seconds(1));
    pass({.skipRecentMoveCheck = true});
    EXPECT_EQ(manager.completedCacheCycles.get(), 1);
}

TEST_F(CachePassTest, WithoutDividersTheLastCacheStaysAndLookupsBackOff) {
    pass();
    const ItemCache published = manager.itemCache.get();
    appState->setMenuBarManager(nullptr);

    for (int failure = 1; failure <= 3; ++failure) pass();

    EXPECT_EQ(manager.itemCache.get(), published);
    EXPECT_EQ(manager.completedCacheCycles.get(), 1);
    EXPECT_EQ(manager.controlItemLookupFailureStreak.get(), 3);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(HasSubstr("cacheItemsRegardless: control items not found, keeping the last cache")));

    sim::StatusItemDescription description;
    description.autosaveName = "New";
    world.createStatusItem(world.processWithBundleIdentifier("com.apple.controlcenter")->pid, description);
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "backing off for 6 s after the third failure";
    time.advance(std::chrono::seconds(6));
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("cacheItemsIfNeeded: window IDs changed (")));
}

TEST_F(CachePassTest, APassIsStartedOnlyWhenTheItemWindowsChanged) {
    pass();
    logLines.sinceLastLook();

    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());

    const auto count = manager.cacheActor->cachedItemWindowIDs.size();
    sim::StatusItemDescription description;
    description.autosaveName = "New";
    world.createStatusItem(world.processWithBundleIdentifier("com.apple.controlcenter")->pid, description);
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG cacheItemsIfNeeded: window IDs changed (" + std::to_string(count) + " cached vs " +
                         std::to_string(count + 1) + " current), triggering recache"));
    EXPECT_EQ(manager.completedCacheCycles.get(), 2);
}

TEST_F(CachePassTest, RecentMovesCountUpToTheirBoundInclusive) {
    EXPECT_FALSE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
    manager.lastMoveOperationTimestamp.set(ContinuousClock::now() - std::chrono::seconds(1));
    EXPECT_TRUE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
    manager.lastMoveOperationTimestamp.set(ContinuousClock::now() - std::chrono::milliseconds(1001));
    EXPECT_FALSE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
}

// Settling periods and launches over passes that publish.
class PublishingPassTest : public CachePassTest {
protected:
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
    void addItem(const std::string& autosaveName) {
        sim::StatusItemDescription description;
        description.autosaveName = autosaveName;
        world.createStatusItem(world.processWithBundleIdentifier("com.apple.controlcenter")->pid, description);
    }
    // Lets a settling period poll `count` times. Each poll's pass waits for the item service in real time, so time
    // moves on only once it has ended, as it would on a Mac.
    void poll(int count) {
        for (int index = 0; index < count; ++index) advance(std::chrono::milliseconds(500));
    }
    // Takes one of the cached items out of the menu bar.
    void removeCachedItem() {
        const WindowID window = manager.itemCache.get().managedItems().front().windowID;
        for (const auto& item : world.statusItems()) {
            if (item.window == window) world.removeStatusItem(item.id);
        }
    }
    static long countOf(const std::vector<std::string>& lines, const std::string& part) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
};

// Only polls whose pass published count towards stability: while the person drags an item the period polls on
// without settling, and once passes publish again it settles after three stable polls.
TEST_F(PublishingPassTest, AStabilityPeriodCountsOnlyPublishingPollsAndSettlesAfterThreeStableOnes) {
    appState->isDraggingMenuBarItem.set(true);
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    poll(6);
    auto lines = logLines.sinceLastLook();
    EXPECT_EQ(countOf(lines, "Skipping menu bar item cache: user is cmd-dragging"), 7);
    EXPECT_EQ(countOf(lines, "displayConnect: count changed"), 0);
    EXPECT_TRUE(manager.isInStartupSettling.get());

    appState->isDraggingMenuBarItem.set(false);
    poll(1);
    const auto count = std::to_string(cachedItemCount());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG displayConnect: count changed -1 -> " + count + " (0 nil PIDs), resetting stability"));
    poll(2);
    EXPECT_TRUE(manager.isInStartupSettling.get()) << "two stable polls are not enough";
    poll(1);
    lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG displayConnect: settled (count=" + count +
                                ", stable for 3 polls, 0 nil PIDs), ending early"));
    EXPECT_THAT(lines, Contains("DEBUG displayConnect: settling period ended"));
    EXPECT_FALSE(manager.isInStartupSettling.get());
}

// An item that goes changes the count and starts the count of stable polls again.
TEST_F(PublishingPassTest, AnItemGoingDuringAStabilityPeriodResetsItsCount) {
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    poll(2);
    removeCachedItem();
    poll(2);
    EXPECT_TRUE(manager.isInStartupSettling.get());
    poll(2);
    const auto lines = logLines.sinceLastLook();
    EXPECT_EQ(countOf(lines, "displayConnect: count changed"), 2);
    EXPECT_THAT(lines, Contains(HasSubstr("displayConnect: settled (count=" + std::to_string(cachedItemCount()))));
}

// After a launch the cache is read in full once the launches have paused for a second, and checked 2.5 s and 5 s
// after that. The 3-s tick also checks; the items are added so that only the launch's checks can see them first.
TEST_F(PublishingPassTest, ALaunchIsFollowedByAFullPassAndTwoChecksTwoAndAHalfSecondsApart) {
    pass();
    manager.installObservers(*appState);
    advance(std::chrono::seconds(2));
    launchApplication("com.example.unknown", "Unknown");
    settle();
    logLines.sinceLastLook();

    advance(std::chrono::seconds(1));  // 3.0 s: the launch's full pass, and the tick finding nothing new
    auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG App launched (com.example.unknown), refreshing cache for potential new items"));
    EXPECT_EQ(countOf(lines, "cacheItemsRegardless: entering (skipRecentMoveCheck=false, resolveSourcePID=true"), 1);

    const std::string changed = "cacheItemsIfNeeded: window IDs changed";
    advance(std::chrono::milliseconds(100));
    addItem("First");
    advance(std::chrono::milliseconds(2399));  // 5.499 s
    EXPECT_EQ(countOf(logLines.sinceLastLook(), changed), 0);
    advance(std::chrono::milliseconds(1));  // 5.5 s: the first check
    EXPECT_EQ(countOf(logLines.sinceLastLook(), changed), 1);

    advance(std::chrono::milliseconds(600));  // 6.1 s, after the tick
    addItem("Second");
    advance(std::chrono::milliseconds(1899));  // 7.999 s
    EXPECT_EQ(countOf(logLines.sinceLastLook(), changed), 0);
    advance(std::chrono::milliseconds(1));  // 8.0 s: the second check
    EXPECT_EQ(countOf(logLines.sinceLastLook(), changed), 1);
}

}  // namespace
}  // namespace vell::test
