/*
 * Fixes the state a new item manager starts in and when its observed properties notify: on a
 * different value, on a different identity or on every store, depending on the property.
 * NotificationCount starts counting when it is built, so values stored before it only prepare the
 * comparison. The last tests cover the tokens under which coroutines wait for a background cache
 * pass, and the end of the rehide timer with its manager. Tasks get their turn when a test runs
 * the loop.
 */
#include "Vell/ItemManager/StartupSettling.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/DegradedItemIdentities.h"
#include "Vell/ItemManager/Cache/ItemIdentityMemory.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Does no work, because the identity test needs nothing more than two separately started tasks.
Task<void> nothingToDo() { co_return; }

using ManagerStateTest = MenuBarItemManagerTest;

TEST_F(ManagerStateTest, AFreshManagerHoldsTheInitialValuesWithOptionalsAbsent) {
    EXPECT_EQ(manager->itemCache.get(), ItemCache{});
    EXPECT_FALSE(manager->startupSettling().kind().has_value());
    EXPECT_FALSE(manager->layoutBatches().activeLease().has_value());
    EXPECT_FALSE(manager->profileApplyState().priorProfileApplySnapshot().has_value());
    EXPECT_EQ(manager->layoutStore().newItemsPlacement().get(), (NewItemsPlacement{"hidden", std::nullopt,
                                                                   NewItemsPlacement::Relation::sectionDefault}));
    EXPECT_EQ(manager->started(), nullptr);
    // The cooldown has its length from the start while automatic moves are still allowed, so the
    // length alone does not say that a cooldown is running.
    EXPECT_EQ(manager->moves().circuitBreaker().cooldown(), std::chrono::seconds(60));
    EXPECT_TRUE(manager->moves().circuitBreaker().allowsAutomaticMoves());
    EXPECT_FALSE(manager->cachePipeline().isGateHeld());
    EXPECT_TRUE(manager->cachePass().memory().cachedItemWindowIDs.empty());
    EXPECT_FALSE(manager->itemIdentities().storedSeeds().isRemembered());
}

TEST_F(ManagerStateTest, AnEqualItemCacheTellsNoOneAndADifferentDisplayOrItemDoes) {
    const ItemCache cache{{{MenuBarSectionName::hidden, {itemOfWindow(7)}}}, 1};
    manager->itemCache.set(cache);
    NotificationCount notifications(manager->itemCache);

    manager->itemCache.set(cache);
    EXPECT_EQ(notifications.count(), 0);
    // First only the display changes, from 1 to 2, then only the item, from window 7 to 8. Each
    // difference has to be enough to notify by itself.
    manager->itemCache.set(ItemCache{cache.storage, 2});
    EXPECT_EQ(notifications.count(), 1);
    manager->itemCache.set(ItemCache{{{MenuBarSectionName::hidden, {itemOfWindow(8)}}}, 2});
    EXPECT_EQ(notifications.count(), 2);
}

TEST_F(ManagerStateTest, OptionalInstantsTellOnlyWhenTheValueChanges) {
    NotificationCount notifications(manager->moves().lastMoveOperationTimestamp());
    manager->moves().setLastMoveForTesting(std::nullopt);
    EXPECT_EQ(notifications.count(), 0);
    // Read once and stored twice, since a second call to now() could give a later instant and so a
    // real change.
    const ContinuousInstant now = ContinuousClock::now();
    manager->moves().setLastMoveForTesting(now);
    EXPECT_EQ(notifications.count(), 1);
    manager->moves().setLastMoveForTesting(now);
    EXPECT_EQ(notifications.count(), 1);
}

TEST_F(ManagerStateTest, AnEqualSetTellsNoOne) {
    manager->layoutStore().knownItemIdentifiers().set({"a:1", "b:2"});
    NotificationCount notifications(manager->layoutStore().knownItemIdentifiers());
    // A std::set sorts its members, so the reversed spelling still makes an equal value.
    manager->layoutStore().knownItemIdentifiers().set(std::set<std::string>{"b:2", "a:1"});
    EXPECT_EQ(notifications.count(), 0);
}

TEST_F(ManagerStateTest, ATaskHandleTellsWhenATaskIsStoredAndNotWhenNoneReplacesNone) {
    ObservedProperty<TaskHandle<void>, ChangeCheck::identity> task{TaskHandle<void>()};
    NotificationCount notifications(task);
    task.set(TaskHandle<void>());
    EXPECT_EQ(notifications.count(), 0);
    // Both tasks come from the same function, yet each has an identity of its own, so storing the
    // second over the first tells again.
    task.set(startTask(loop, nothingToDo()));
    task.set(startTask(loop, nothingToDo()));
    time.runUntilIdle();
    EXPECT_EQ(notifications.count(), 2);
}

TEST_F(ManagerStateTest, PropertiesWithoutAUsefulEqualityTellOnEveryStore) {
    ObservedProperty<std::shared_ptr<const int>, ChangeCheck::always> owner{nullptr};
    NotificationCount notifications(owner);
    // Stores null over null: the values are equal, and with this check both stores must still
    // tell.
    for (int store = 0; store < 2; ++store) owner.set(nullptr);
    EXPECT_EQ(notifications.count(), 2);
}
TEST_F(ManagerStateTest, EveryStoreOfTheDegradedIdentitiesTells) {
    DegradedItemIdentities& degraded = manager->degradedItemIdentities();
    NotificationCount identities(degraded.degradedItemAXIdentities());
    defaults.set("EnableDegradedItemAXEnrichment", true);
    // The setting is consulted at each refresh, which is why changing it between calls alters the
    // outcome without a new manager.
    for (int store = 0; store < 2; ++store) degraded.refreshDegradedItemIdentities({});
    EXPECT_EQ(identities.count(), 2) << "an empty reading stores none each time";
    defaults.set("EnableDegradedItemAXEnrichment", false);
    degraded.refreshDegradedItemIdentities({});
    EXPECT_EQ(identities.count(), 2) << "turned off, none is stored over none";
}

TEST_F(ManagerStateTest, AChangeInPlaceAlwaysTells) {
    NotificationCount notifications(manager->layoutStore().knownItemIdentifiers());
    // Nothing is erased, yet observers are told, because a change in place is not compared with
    // the earlier value as set is. Callers should not use it for a change that may turn out empty
    // if observers are costly.
    manager->layoutStore().knownItemIdentifiers().modify([](auto& identifiers) { identifiers.erase("absent"); });
    EXPECT_EQ(notifications.count(), 1);
}

TEST_F(ManagerStateTest, WaitersGetRisingTokensAndAreResumedExactlyOnce) {
    int resumed = 0;
    std::vector<std::int64_t> tokens;
    // The coroutines reach the captured variables through this lambda object, so it has to be a
    // named local that outlives both tasks.
    auto wait = [&]() -> Task<void> {
        co_await withContinuation<void>([&](Continuation<void> continuation) {
            tokens.push_back(manager->cachePipeline().addBackgroundCacheWaiter(continuation));
        });
        ++resumed;
    };
    auto first = startTask(loop, wait());
    // Lets the task reach its suspension, where its token is recorded. Reading tokens.at(0) before
    // that could throw.
    time.runUntilIdle();
    manager->cachePipeline().resumeBackgroundCacheWaiter(tokens.at(0));
    time.runUntilIdle();
    auto second = startTask(loop, wait());
    time.runUntilIdle();
    EXPECT_THAT(tokens, ElementsAre(1, 2));
    EXPECT_EQ(resumed, 1);

    // Token 1 has been used up and 99 was never given out. Both must be ignored, as resuming a
    // continuation twice is not allowed, and the waiter under token 2 must not be woken in their
    // place.
    manager->cachePipeline().resumeBackgroundCacheWaiter(tokens.at(0));
    manager->cachePipeline().resumeBackgroundCacheWaiter(99);
    time.runUntilIdle();
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(manager->cachePipeline().backgroundCacheWaiterCount(), 1u) << "the second still waits";
    manager->cachePipeline().resumeBackgroundCacheWaiter(tokens.at(1));
    time.runUntilIdle();
    EXPECT_EQ(resumed, 2);
    EXPECT_EQ(manager->cachePipeline().backgroundCacheWaiterCount(), 0u);
}

// The cache tick ends with the cache triggers (see CacheTriggerTests).
TEST_F(ManagerStateTest, TheEndStopsTheRehideTimer) {
    manager->temporaryShows().runRehideTimer(1.0);
    // Drops what starting the timer may have logged, so that the check below sees only lines
    // written after the manager's end.
    logLines.sinceLastLook();

    manager.reset();
    // Two seconds is well past the timer's interval of 1.0, so a timer that had survived would
    // have fired. The fixture's destructor resets the pointer once more, which does nothing on an
    // empty one.
    time.advance(std::chrono::seconds(2));
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "no rehide timer fires once the manager is gone";
}

}  // namespace
}  // namespace vell::test
