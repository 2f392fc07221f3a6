/*
 * Runs cache passes against a simulated menu bar and checks what they publish, remember, log and
 * release. A typical test starts a pass, moves the virtual clock over its delays, lets the loop
 * settle, and then reads the item cache, the completed cycle counter, the gate and the log. Cycle
 * counts add up over a test, while a look at the log uses up its lines, so many tests look once
 * just to discard what their preparation logged. Later tests reach passes through what starts
 * them: change checks, settling periods, launches, recovery and recaches after a move.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Cache/CacheAttempt.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CacheTriggers.h"
#include "tests/Vell/ItemManager/CacheWaiter.h"
#include "tests/Vell/ItemManager/CachePassFixture.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The baseline for the other tests: one undisturbed pass over a good reading takes the cycle
// counter from 0 to 1, marks its attempt complete and saves the order. The dividers mark where
// sections begin, so their own windows must not turn up among the managed items.
TEST_F(CachePassTest, APassPublishesTheItemsBetweenTheDividersAndSavesTheirOrder) {
    auto attempt = std::make_shared<CacheAttempt>();
    pass({.resolveSourcePID = true}, std::nullopt, attempt);

    // A reference is enough here because no further pass replaces the cache within this test;
    // tests that run another pass take a copy to compare with.
    const ItemCache& cache = manager.itemCache.get();
    ASSERT_TRUE(cache.displayID);
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    EXPECT_TRUE(attempt->didCompleteCycle);
    EXPECT_THAT(cache.items(MenuBarSectionName::visible), Not(IsEmpty()));
    EXPECT_THAT(cache.items(MenuBarSectionName::hidden), Not(IsEmpty()));
    for (const MenuBarItem& item : cache.managedItems()) {
        EXPECT_TRUE(CachePass::isValidCacheItem(item)) << item.logDescription();
        EXPECT_NE(item.windowID, dividerWindow(MenuBarSectionName::hidden));
        EXPECT_NE(item.windowID, dividerWindow(MenuBarSectionName::alwaysHidden));
    }
    // The order is checked in the store and in the defaults, since a pass could update the one in
    // memory without writing it out.
    ASSERT_TRUE(manager.layoutStore().savedSectionOrder().get().contains("visible"));
    EXPECT_TRUE(defaults.value("MenuBarItemManager.savedSectionOrder"));
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("INFO Saved section order changed: ")));
    // The count of previous windows is 0 because no earlier pass has filled the window memory.
    EXPECT_THAT(lines, Contains("DEBUG cacheItemsRegardless: displayID=" + std::to_string(*cache.displayID) +
                                ", previousWindowIDs count=0"));
    EXPECT_THAT(lines, Contains("DEBUG cacheItemsRegardless: finished, cache now has " +
                                std::to_string(cachedItemCount()) + " managed items"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("discarding stale snapshot"))));
    // The windows the pass stands for: the window server's order, the last item read first.
    const auto listed = bridging.getMenuBarWindowList(MenuBarWindowListOption::activeSpace |
                                                      MenuBarWindowListOption::itemsOnly);
    // This comparison is sensitive to order: the memory must hold the same windows in the same
    // sequence as the window server's list, not merely the same set.
    EXPECT_EQ(manager.cachePass().memory().cachedItemWindowIDs, listed);
    // One reading has been made, so one entry of window IDs has been recorded.
    EXPECT_EQ(manager.cachePass().recentItemWindowIDCycles().get().size(), 1u);
}

// A pass can be turned away before it takes the gate for three reasons. Such a pass must leave
// everything it was handed alone: the waiter stays suspended, the attempt keeps its value and a
// gate held by someone else stays held.
TEST_F(CachePassTest, ASkippedPassNamesAllItsValuesAndTouchesNeitherWaiterNorAttemptNorGate) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        CacheOptions options;
        std::string line;
    };
    // The first case lies 500 ms back, inside the one-second limit. The second skips that check on
    // purpose, to show that a drag is refused independently of it.
    const std::vector<Case> cases = {
        {"a move under a second ago",
         [&] { manager.moves().setLastMoveForTesting(ContinuousClock::now() - std::chrono::milliseconds(500)); },
         {}, "DEBUG Skipping menu bar item cache due to recent item movement"},
        {"a Command-drag, whatever the options", [&] { managers->isDraggingMenuBarItem.set(true); },
         {.skipRecentMoveCheck = true}, "DEBUG Skipping menu bar item cache: user is cmd-dragging"},
        {"another pass holding the gate", [&] { holdGate(); }, {},
         "DEBUG cacheItemsRegardless: serial cache operation already in progress, skipping"},
    };
    for (const auto& c : cases) {
        c.arrange();
        const CacheWaiter waiter(manager, loop, time);
        // The attempt starts as true so that a pass wrongly writing its outcome would show: it
        // published nothing and would turn the value to false.
        auto attempt = std::make_shared<CacheAttempt>(CacheAttempt{.didCompleteCycle = true});
        // The gate's state is taken after the arrangement because the third case already holds it;
        // the pass must leave it as found, held or free.
        const bool gateHeld = manager.cachePipeline().isGateHeld();

        pass(c.options, waiter.token(), attempt);

        EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 0) << c.name;
        EXPECT_FALSE(waiter.resumed()) << c.name;
        EXPECT_TRUE(attempt->didCompleteCycle) << c.name << ": the attempt is left as it was";
        EXPECT_EQ(manager.cachePipeline().isGateHeld(), gateHeld) << c.name;
        const auto lines = logLines.sinceLastLook();
        // Exactly two lines are expected, the entry and the reason for skipping, so any work done
        // after the refusal that logs something fails the test.
        EXPECT_EQ(lines.size(), 2u) << c.name;
        EXPECT_THAT(lines, Contains(HasSubstr("DEBUG cacheItemsRegardless: entering (skipRecentMoveCheck="))) << c.name;
        EXPECT_THAT(lines, Contains(c.line)) << c.name;
        // Each case has to undo its arrangement, or the next one would be refused for the wrong
        // reason. The waiter is resumed by hand because the skipped pass did not do it, and
        // running until idle lets it finish before it goes out of scope.
        manager.moves().setLastMoveForTesting(std::nullopt);
        managers->isDraggingMenuBarItem.set(false);
        if (gateHeld) releaseGate();
        manager.cachePipeline().resumeBackgroundCacheWaiter(waiter.token());
        time.runUntilIdle();
    }

    manager.moves().setLastMoveForTesting(ContinuousClock::now() - std::chrono::milliseconds(500));
    // The window list is empty but present, and the log reports hasCurrentItemWindowIDs=true: the
    // flag tells whether a list was handed over, not whether it holds anything.
    finish(manager.cacheItemsRegardless(std::vector<WindowID>{}, CacheOptions{}));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG cacheItemsRegardless: entering (skipRecentMoveCheck=false, "
                         "hasCurrentItemWindowIDs=true, resolveSourcePID=false, reuseCachedIdentities=false, skipSavedLayoutApply=false, "
                         "suppressAutomaticMoves=false, suppressSavedOrderPersistence=false, "
                         "bypassSavedLayoutCooldown=false, forcePersistSavedOrder=false)"));
    // The stamp from 500 ms ago still stands, so the skipped check is what lets this pass through.
    // The counter reaches 1 here because none of the earlier passes completed a cycle.
    pass({.skipRecentMoveCheck = true});
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1) << "the recent move is no reason with the check skipped";
}

// The gate does not queue. Of five passes one takes it and completes a cycle, and the other four
// log the refusal and end, which gives a count of 1 and not 5.
TEST_F(CachePassTest, OfPassesStartedTogetherOneRunsAndTheOthersAreDroppedNotQueued) {
    std::vector<TaskHandle<void>> passes;
    // All five are started before the loop settles, so they compete for the gate instead of
    // running one after another.
    for (int started = 0; started < 5; ++started) passes.push_back(startPass({}));
    settle();
    const auto allFinished = [&] { return std::ranges::all_of(passes, [](const auto& p) { return p.isFinished(); }); };
    // The loop is run until every handle has finished, and a pass that hung would fail here
    // instead of distorting the counts below.
    ASSERT_TRUE(runUntil(loop, allFinished));
    settle();

    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    EXPECT_EQ(count(logLines.sinceLastLook(),
                    "DEBUG cacheItemsRegardless: serial cache operation already in progress, skipping"),
              4u);
    EXPECT_FALSE(manager.cachePipeline().isGateHeld());
}

// The order of the two last steps shows in the nested pass: started while the gate is still held,
// it is refused and the counter stays at 1. Were the gate released first, the nested pass could
// enter it and the refusal would be missing from the log.
TEST_F(CachePassTest, ThePassEndsByResumingItsWaiterAndOnlyThenReleasesTheGate) {
    // The waiter starts a pass as soon as it is resumed: the ending pass still holds the gate.
    const CacheWaiter waiter(manager, loop, time,
                        [&] { return manager.cacheItemsRegardless(std::nullopt, CacheOptions{}); });

    pass({}, waiter.token());

    EXPECT_TRUE(waiter.resumed());
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG cacheItemsRegardless: serial cache operation already in progress, skipping"));
    EXPECT_FALSE(manager.cachePipeline().isGateHeld());
}

// A pass compares the last move with the one it saw at its start and gives up at the next check if
// they differ. The cases put a move before each of three checks; in all of them the attempt stays
// incomplete, the waiter is resumed and the gate is released.
TEST_F(CachePassTest, AMoveDuringThePassStopsItAtTheNextCheckWithoutPublishing) {
    // A first pass publishes a cache, so that the cases stopped before publishing have something
    // that must stay unchanged.
    pass();
    const ItemCache published = manager.itemCache.get();
    logLines.sinceLastLook();

    // Each move is only recorded: no item changes place, and the snapshot is stale all the same.
    struct Case {
        std::string name;
        std::function<Subscription()> moveWhen;  // records a move at a point of the pass
        std::string label;
        int publications;
    };
    const std::vector<Case> cases = {
        {"while an empty reading is retried",
         [&] {
             // The single empty reading makes the pass wait 250 ms before it reads again, and the
             // move at 100 ms falls inside that wait. Nothing is observed in this case, hence the
             // empty subscription.
             emptyWindowLists(1);
             recordMoveAfter(std::chrono::milliseconds(100));
             return Subscription();
         },
         "after item enumeration", 0},
        {"once the reading's windows are recorded",
         [&] { return manager.cachePass().recentItemWindowIDCycles().observe([&] { recordMove(); }); }, "after cache pruning", 0},
        {"as the cache is published", [&] { return manager.cachePipeline().completedCacheCycles().observe([&] { recordMove(); }); },
         "after cache publish", 1},
    };
    for (const Case& test : cases) {
        // The last case's move lies strictly before this pass, which takes it as its baseline.
        time.advance(std::chrono::milliseconds(1));
        // The counter runs on through the cases, so each is measured from its own start: it stays
        // at 1 through the first two and reaches 2 in the third.
        const std::int64_t cycles = manager.cachePipeline().completedCacheCycles().get();
        const Subscription subscription = test.moveWhen();
        auto attempt = std::make_shared<CacheAttempt>();
        const CacheWaiter waiter(manager, loop, time);
        // The check for recent moves must be skipped: the second and third cases begin less than a
        // second after the move of the case before and would otherwise be refused at the entry.
        auto running = startPass({.skipRecentMoveCheck = true, .resolveSourcePID = true}, waiter.token(), attempt);
        // These 250 ms let the retry of the first case come due; the other cases have a good first
        // reading and do not depend on them.
        time.advance(std::chrono::milliseconds(250));
        settle();

        ASSERT_TRUE(running.isFinished()) << test.name;
        EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), cycles + test.publications) << test.name;
        // The third case is left out because it does publish before its move is noticed.
        if (test.publications == 0) {
            EXPECT_EQ(manager.itemCache.get(), published) << test.name;
        }
        EXPECT_FALSE(attempt->didCompleteCycle) << test.name;
        EXPECT_TRUE(waiter.resumed()) << test.name;
        EXPECT_FALSE(manager.cachePipeline().isGateHeld()) << test.name;
        EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG cacheItemsRegardless: discarding stale snapshot at " +
                                                       test.label + " because an item moved during this pass"))
            << test.name;
    }
}

// Cancelling does not cut the pass off on the spot. It ends at the check after its reading,
// through the same closing steps as other passes, so no waiter is left hanging and no gate stays
// shut.
TEST_F(CachePassTest, ACancelledPassStopsAfterItsReadingAndStillSettlesWaiterAttemptAndGate) {
    const CacheWaiter waiter(manager, loop, time);
    // Starting from true shows that the cancelled pass really writes false to the attempt, in
    // contrast to a skipped pass, which leaves it alone.
    auto attempt = std::make_shared<CacheAttempt>(CacheAttempt{.didCompleteCycle = true});
    auto running = startPass({.resolveSourcePID = true}, waiter.token(), attempt);
    running.cancel();
    settle();

    EXPECT_TRUE(waiter.resumed());
    EXPECT_FALSE(attempt->didCompleteCycle);
    EXPECT_FALSE(manager.cachePipeline().isGateHeld());
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 0);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG cacheItemsRegardless: cancelled after getMenuBarItems"));
}

// Covers three outcomes of an empty reading: the retry succeeds, the retry fails over a good
// cache, and the retry fails over an empty one. Only the second ends without completing a cycle.
TEST_F(CachePassTest, AnEmptyReadingIsRetriedOnceAndNeverReplacesAGoodCache) {
    const std::string retrying =
        "ERROR cacheItemsRegardless: getMenuBarItems returned ZERO items, retrying in 250ms...";

    // One empty answer is set up, so the first reading finds nothing and the retry finds the real
    // items.
    emptyWindowLists(1);
    auto running = startPass();
    // The limit is tested from both sides: at 249 ms the pass is still waiting, and one more
    // millisecond brings the second reading.
    time.advance(std::chrono::milliseconds(249));
    EXPECT_EQ(count(logLines.sinceLastLook(), retrying), 1u);
    EXPECT_FALSE(running.isFinished()) << "the retry waits 250 ms";
    time.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1) << "the second reading is used";
    const ItemCache published = manager.itemCache.get();

    // Two empty answers use up the first reading and its only retry. The counter stays at 1 and
    // the published cache is kept, yet the waiter must still be resumed.
    emptyWindowLists(2);
    const CacheWaiter waiter(manager, loop, time);
    startPass({.resolveSourcePID = true}, waiter.token()).detach();
    time.advance(std::chrono::milliseconds(250));
    settle();
    EXPECT_EQ(manager.itemCache.get(), published);
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    EXPECT_TRUE(waiter.resumed());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR cacheItemsRegardless: getMenuBarItems returned ZERO items twice, keeping "
                         "last-known-good cache of " + std::to_string(published.managedItems().size()) + " item(s)"));

    // Over an empty cache the pass goes on to the end with the empty reading.
    manager.itemCache.set(ItemCache{});
    emptyWindowLists(2);
    startPass().detach();
    time.advance(std::chrono::milliseconds(250));
    settle();
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("ERROR cacheItemsRegardless: getMenuBarItems returned ZERO items even after retry; "
                                "this is the root cause of 'Loading menu bar items' being stuck"));
    EXPECT_THAT(lines, Contains("DEBUG cacheItemsRegardless: getMenuBarItems returned 0 items"));
    EXPECT_THAT(lines, Contains("DEBUG cacheItemsRegardless: finished, cache now has 0 managed items"));
}

// A clone is kept out of the cache, out of the remembered item windows and out of the recorded
// cycles, but its window ID is remembered separately. Without that memory the clone would look
// like a new window at each later check.
TEST_F(CachePassTest, ClonesAreDroppedFromTheReadingAndTheirWindowsRemembered) {
    const sim::Pid owner = launchApplication("com.example.mirror", "Mirror");
    const auto clone = world.statusItem(addItem(owner, "System Status Item Clone"))->window;
    answerEveryItem();

    pass();

    for (const MenuBarItem& item : manager.itemCache.get().managedItems()) EXPECT_NE(item.windowID, clone);
    EXPECT_EQ(manager.cachePass().memory().cachedCloneWindowIDs, std::set<WindowID>{clone});
    EXPECT_THAT(manager.cachePass().memory().cachedItemWindowIDs, Not(Contains(clone)));
    EXPECT_FALSE(manager.cachePass().recentItemWindowIDCycles().get().back().contains(clone));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG cacheItemsRegardless: dropping 1 system clone window(s): "
                         "[\"com.example.mirror:System Status Item Clone (windowID: " + std::to_string(clone) +
                         ")\"]"));

    // The refresh leaves the remembered clone out of its reading, so it sees no change.
    logLines.sinceLastLook();
    // The check compares the present windows with the remembered ones, leaving out known clones.
    // An empty log shows that it started no pass, since even a refused pass logs its entry.
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

// When too many items carry their owner's identifier as their title, the reading cannot tell them
// apart properly and is refused. As with empty readings, the refusal applies only while a cache
// with items would be lost.
TEST_F(CachePassTest, AReadingTitledAfterItsOwnersIsRefusedOnlyOverACacheItWouldReplace) {
    pass();
    const ItemCache published = manager.itemCache.get();
    // The items about to go would otherwise send the saved layout after them.
    manager.layoutStore().savedSectionOrder().set({});
    // Only the dividers stay, beside three items titled with their owners' identifiers: half the reading.
    for (const sim::StatusItem& item : std::vector<sim::StatusItem>(world.statusItems())) {
        if (item.owner != vellPid()) world.removeStatusItem(item.id);
    }
    // Each identifier is used for the application and for its item's title alike, which is just
    // the match the pass looks for.
    for (const std::string identifier : {"com.example.one", "com.example.two", "com.example.three"}) {
        addItem(launchApplication(identifier, identifier), identifier);
    }
    answerEveryItem();
    logLines.sinceLastLook();

    pass();
    EXPECT_EQ(manager.itemCache.get(), published);
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines,
                Contains(HasSubstr("ERROR cacheItemsRegardless: reading titles items after their own owners (")));
    EXPECT_THAT(lines, Contains(HasSubstr(" item(s)); keeping last-known-good cache of " +
                                          std::to_string(published.managedItems().size()) + " item(s)")));

    manager.itemCache.set(ItemCache{});
    pass();
    // The count is 2 from the first pass and this one; the refused reading in between did not
    // complete a cycle.
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 2) << "with nothing to keep, the reading is used";
}

// The check is silent while the windows match the memory and starts a pass when they differ. The
// number of completed cycles goes from 1 to 2 only after the new item appears.
TEST_F(CachePassTest, APassIsStartedOnlyWhenTheItemWindowsChanged) {
    pass();
    logLines.sinceLastLook();

    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());

    // This local variable hides the helper of the same name used in other tests, so the helper
    // cannot be called below it. It is taken before the new item is added, so the log must show
    // this number against one more.
    const auto count = manager.cachePass().memory().cachedItemWindowIDs.size();
    sim::StatusItemDescription description;
    description.autosaveName = "New";
    world.createStatusItem(world.processWithBundleIdentifier("com.apple.controlcenter")->pid, description);
    finish(manager.cacheItemsIfNeeded());
    settle();
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG cacheItemsIfNeeded: window IDs changed (" + std::to_string(count) + " cached vs " +
                         std::to_string(count + 1) + " current), triggering recache"));
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 2);
}

// A reading of a changed bar held back while a divider was on its way has recorded the bar's windows all the same:
// the next check reads the bar again for it, though the windows stand as they did, and only once.
TEST_F(CachePassTest, AReadingHeldBackMidExpandOrCollapseIsReadAgainOnceAtTheNextCheck) {
    pass();
    // The flag is set by hand, without a divider on the move, so the windows still match the
    // memory and the flag alone can cause the recache.
    manager.cachePipeline().recordReadingHeldBack();
    logLines.sinceLastLook();

    finish(manager.cacheItemsIfNeeded());
    settle();
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG cacheItemsIfNeeded: the last reading was held back mid expand/collapse, triggering "
                         "recache"));
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 2);
    // The pass has to clear the flag, or each later check would start another pass over an
    // unchanged bar.
    EXPECT_FALSE(manager.cachePipeline().isReadingHeldBack());
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

// A reading published while the start-up settling lasts is not saved as the order; once the settling has ended,
// the next pass saves it though it finds the bar as it was, and the one after is a plain unchanged pass.
TEST_F(CachePassTest, AReadingRefusedAsTheSavedOrderIsSavedByTheNextPassThoughTheBarIsUnchanged) {
    // The period may last 60 s, and no virtual time is advanced here, so the pass below runs while
    // it is still in force.
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    pass();
    EXPECT_FALSE(defaults.value("MenuBarItemManager.savedSectionOrder"));

    // Settling is ended explicitly, and the log lines this causes are thrown away, so that the
    // lines checked next belong to the following pass.
    manager.cancelStartupSettling("displayConnect");
    settle();
    logLines.sinceLastLook();
    // The items are the same as in the cache, so an early return on an unchanged reading would
    // lose the order for good. The pass must take up the refused saving before it ends.
    pass();
    EXPECT_TRUE(defaults.value("MenuBarItemManager.savedSectionOrder"));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG Menu bar item cache is unchanged; evaluating saved-order persistence refused for it "
                         "before"));
    // With the order saved nothing is outstanding, and the plain message for an unchanged cache
    // returns.
    pass();
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Not updating menu bar item cache, as items haven't changed"));
}

// A pass that cannot find the dividers cannot assign items to sections, so it keeps the old cache
// and counts the failure. The third failure in a row triggers one rebuild of the dividers, and
// from then on change checks pause for a while.
TEST_F(CachePassTest, WithoutDividersTheLastCacheStaysAndLookupsBackOff) {
    pass();
    const ItemCache published = manager.itemCache.get();
    const auto windows = manager.cachePass().memory().cachedItemWindowIDs;
    // Without its manager the dividers' windows are unknown; the log below shows all four values
    // as nil.
    managers->setMenuBarManager(nullptr);
    time.advance(std::chrono::seconds(20));  // past the grace after Control Center's launch with the simulated Mac

    for (int failure = 1; failure <= 3; ++failure) pass();

    // The three passes read the items but fail before publishing, so the cache, the window memory
    // and the cycle count must be as the first pass left them.
    EXPECT_EQ(manager.itemCache.get(), published);
    EXPECT_EQ(manager.cachePass().memory().cachedItemWindowIDs, windows)
        << "the window memories outlive the failed passes";
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().lookupFailureStreak(), 3);
    EXPECT_TRUE(manager.areControlItemsMissing().get());
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("ERROR cacheItemsRegardless: Missing control item for hidden section (expected tag: "
                                "com.dravik.Vell:Vell.ControlItem.Hidden), keeping last-known-good cache. Items "
                                "remaining: 25, windowIDs: 25. hiddenWindowNumber=nil, hiddenControlItemWID=nil, "
                                "alwaysHiddenWindowNumber=nil, alwaysHiddenControlItemWID=nil. consecutiveFailures=3"));
    // The rebuild must be logged once although three passes failed: it belongs to the third
    // failure and not to each.
    EXPECT_EQ(count(lines, "ERROR cacheItemsRegardless: 3 consecutive control item lookup failures, rebuilding "
                           "hidden/always-hidden status items"),
              1u);
    EXPECT_TRUE(manager.cachePipeline().controlItemLookupHealth().didRebuildForCurrentFailureEpisode());

    // The rebuild's follow-up pass misses a fourth time and only logs it; the back-off doubles to 12 s.
    time.advance(std::chrono::milliseconds(100));
    settle();
    EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().lookupFailureStreak(), 4);
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("rebuilding hidden/always-hidden status items"))));
    sim::StatusItemDescription description;
    description.autosaveName = "New";
    // A new window would normally start a pass at the next check. Here the back-off must suppress
    // it without a log line.
    world.createStatusItem(world.processWithBundleIdentifier("com.apple.controlcenter")->pid, description);
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "backing off after repeated failures";
    // Twelve seconds after the fourth failure the same check, over the same windows, may start a
    // pass again.
    time.advance(std::chrono::seconds(12));
    finish(manager.cacheItemsIfNeeded());
    settle();
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("cacheItemsIfNeeded: window IDs changed (")));
}

// Exactly 1000 ms ago still counts as recent and 1001 ms does not. With no move recorded at all
// the answer is false.
TEST_F(CachePassTest, RecentMovesCountUpToTheirBoundInclusive) {
    EXPECT_FALSE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
    manager.moves().setLastMoveForTesting(ContinuousClock::now() - std::chrono::seconds(1));
    EXPECT_TRUE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
    manager.moves().setLastMoveForTesting(ContinuousClock::now() - std::chrono::milliseconds(1001));
    EXPECT_FALSE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
}

// At 99 ms nothing has been logged and at 100 ms exactly one pass enters. Its options are the
// defaults except for resolveSourcePID, so a recent move would still hold it back.
TEST_F(CachePassTest, ARecoveryPassFollowsARebuildAfter100MillisecondsWithSourceProcessesOnly) {
    manager.scheduleRecoveryCachePass();
    time.advance(std::chrono::milliseconds(99));
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
    time.advance(std::chrono::milliseconds(1));
    settle();

    const auto lines = logLines.sinceLastLook();
    EXPECT_EQ(count(lines, "DEBUG cacheItemsRegardless: entering (skipRecentMoveCheck=false, "
                           "hasCurrentItemWindowIDs=false, resolveSourcePID=true, reuseCachedIdentities=false, "
                           "skipSavedLayoutApply=false, suppressAutomaticMoves=false, "
                           "suppressSavedOrderPersistence=false, bypassSavedLayoutCooldown=false, "
                           "forcePersistSavedOrder=false)"),
              1u);
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
}

// A stage that moved an item, or was interrupted while moving one, hands the rest over to a new
// pass 300 ms later, along with the waiter. After an interruption that pass must also neither
// apply the layout, nor move items, nor save the order, which are the three extra flags in the
// second case.
TEST_F(CachePassTest, AnAuthoritativeRecacheRunsDespiteTheMoveAndResumesTheWaiterItWasHanded) {
    struct Case {
        MoveResult result;
        std::string options;
        std::string orderRefusal;  // the move 300 ms before keeps any order from being saved
    };
    const std::vector<Case> cases = {
        {MoveResult::moved,
         "skipRecentMoveCheck=true, hasCurrentItemWindowIDs=false, resolveSourcePID=true, reuseCachedIdentities=false, "
         "skipSavedLayoutApply=false, suppressAutomaticMoves=false, suppressSavedOrderPersistence=false, "
         "bypassSavedLayoutCooldown=true, forcePersistSavedOrder=false",
         "within the 5s move cooldown that applySavedLayout also honours"},
        {MoveResult::interrupted,
         "skipRecentMoveCheck=true, hasCurrentItemWindowIDs=false, resolveSourcePID=true, reuseCachedIdentities=false, "
         "skipSavedLayoutApply=true, suppressAutomaticMoves=true, suppressSavedOrderPersistence=true, "
         "bypassSavedLayoutCooldown=true, forcePersistSavedOrder=false",
         "this cache refresh follows a failed automatic move attempt"},
    };
    for (const Case& test : cases) {
        // Both copies of the saved order are cleared, so that an order found at the end could only
        // come from this recache.
        defaults.remove("MenuBarItemManager.savedSectionOrder");
        manager.layoutStore().savedSectionOrder().set({});
        manager.itemCache.set(ItemCache{});  // so that the recache's reading is a change
        const CacheWaiter waiter(manager, loop, time);
        CachePassState scheduling;
        scheduling.options = {.resolveSourcePID = true, .bypassSavedLayoutCooldown = true};
        scheduling.waiterToken = waiter.token();
        // The call returns true when it has scheduled the recache, and takes the token out of the
        // state. Left there, the token would let the scheduling pass resume the waiter before the
        // new reading exists.
        ASSERT_TRUE(
            manager.cachePass().handsOverToAuthoritativeRecache(scheduling, test.result, "A stage moved an item"));
        EXPECT_FALSE(scheduling.waiterToken) << "the scheduling pass resumes no one now";
        EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("DEBUG A stage moved an item"));
        // This move is 300 ms old when the recache starts, well within the one-second limit, so
        // the recache runs only because it skips that check.
        recordMove();

        // The waiter must still be suspended at 299 ms and is resumed once the pass started at 300
        // ms has ended.
        time.advance(std::chrono::milliseconds(299));
        EXPECT_FALSE(waiter.resumed());
        time.advance(std::chrono::milliseconds(1));
        settle();

        EXPECT_TRUE(waiter.resumed());
        const auto lines = logLines.sinceLastLook();
        EXPECT_THAT(lines, Contains("DEBUG cacheItemsRegardless: entering (" + test.options + ")"));
        EXPECT_THAT(lines, Not(Contains(HasSubstr("Skipping menu bar item cache"))));
        // Skipping the check for recent moves does not extend to saving: the order is refused in
        // both cases, though for different reasons.
        EXPECT_THAT(lines, Contains("ERROR Skipping saveSectionOrder; " + test.orderRefusal));
        EXPECT_FALSE(defaults.value("MenuBarItemManager.savedSectionOrder").has_value());
    }

    // With no move the state stays untouched, token included, and the pass goes on by itself. The
    // token 7 is an arbitrary value for comparison and belongs to no waiter of this test.
    CachePassState unmoved;
    unmoved.waiterToken = 7;
    EXPECT_FALSE(
        manager.cachePass().handsOverToAuthoritativeRecache(unmoved, MoveResult::noMove, "A stage moved an item"));
    EXPECT_EQ(unmoved.waiterToken, 7);
    // One second is far beyond the 300 ms delay, so a recache scheduled by mistake would have
    // logged its entry by now.
    time.advance(std::chrono::seconds(1));
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "nothing moved, nothing scheduled";
}

// Settling periods and launches over passes that publish.
class PublishingPassTest : public CachePassTest {
protected:
    // Settling after each step lets the passes that came due end before the clock moves again;
    // otherwise a later timer could find the gate still held.
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
    // Declared here, this hides the addItem with an owner that the earlier tests call. The item
    // belongs to Control Center's process, so adding one does not count as an application launch.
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
        // Needs a cache with at least one managed item, so a pass must have published before this
        // is called.
        const WindowID window = manager.itemCache.get().managedItems().front().windowID;
        for (const auto& item : world.statusItems()) {
            if (item.window == window) world.removeStatusItem(item.id);
        }
    }
    // Counts the lines containing a piece of text, for messages whose ending varies or does not
    // matter.
    static long countOf(const std::vector<std::string>& lines, const std::string& part) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
};

// Only polls whose pass published count towards stability: while the person drags an item the period polls on
// without settling, and once passes publish again it settles after three stable polls.
TEST_F(PublishingPassTest, AStabilityPeriodCountsOnlyPublishingPollsAndSettlesAfterThreeStableOnes) {
    // The drag begins before the period does, so that no pass can publish before the polls are
    // counted.
    managers->isDraggingMenuBarItem.set(true);
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    poll(6);
    auto lines = logLines.sinceLastLook();
    // Seven refusals for six polls: one pass runs besides those the half-second steps bring. None
    // publishes, so no count is compared and stability does not begin.
    EXPECT_EQ(countOf(lines, "Skipping menu bar item cache: user is cmd-dragging"), 7);
    EXPECT_EQ(countOf(lines, "displayConnect: count changed"), 0);
    EXPECT_TRUE(manager.isInStartupSettling());

    managers->isDraggingMenuBarItem.set(false);
    poll(1);
    const auto count = std::to_string(cachedItemCount());
    // The first published count is compared with the initial -1, so it always registers as a
    // change and begins the stable count from zero.
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG displayConnect: count changed -1 -> " + count + " (0 nil PIDs), resetting stability"));
    // After the change at the first publishing poll, these are stable polls one and two; the next
    // one is the third and ends the period long before its 60 s.
    poll(2);
    EXPECT_TRUE(manager.isInStartupSettling()) << "two stable polls are not enough";
    poll(1);
    lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG displayConnect: settled (count=" + count +
                                ", stable for 3 polls, 0 nil PIDs), ending early"));
    EXPECT_THAT(lines, Contains("DEBUG displayConnect: settling period ended"));
    EXPECT_FALSE(manager.isInStartupSettling());
}

// An item that goes changes the count and starts the count of stable polls again.
TEST_F(PublishingPassTest, AnItemGoingDuringAStabilityPeriodResetsItsCount) {
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    poll(2);
    // From here the third poll sees the smaller count and resets, the fourth is stable once, and
    // the fifth and sixth complete the three. Without a reset the polls before the removal would
    // count as well and the period would end too early.
    removeCachedItem();
    poll(2);
    EXPECT_TRUE(manager.isInStartupSettling());
    poll(2);
    const auto lines = logLines.sinceLastLook();
    // The two changes are the step from the initial -1 to the first count and the step down by the
    // removed item.
    EXPECT_EQ(countOf(lines, "displayConnect: count changed"), 2);
    EXPECT_THAT(lines, Contains(HasSubstr("displayConnect: settled (count=" + std::to_string(cachedItemCount()))));
}

// After a launch the cache is read in full once the launches have paused for a second, and checked 2.5 s and 5 s
// after that. The 3-s tick also checks; the items are added so that only the launch's checks can see them first.
TEST_F(PublishingPassTest, ALaunchIsFollowedByAFullPassAndTwoChecksTwoAndAHalfSecondsApart) {
    // The first pass fills the window memory, so the ticks and checks stay silent until an item is
    // added.
    pass();
    manager.cacheTriggers().installObservers(manager.started()->navigation,
                                             manager.started()->itemGroups);
    // All times below count from the installation of the observers. The launch comes at 2.0 s,
    // which puts the full pass at 3.0 s and the checks at 5.5 s and 8.0 s, with ticks at 3 s and 6
    // s.
    advance(std::chrono::seconds(2));
    launchApplication("com.example.unknown", "Unknown");
    settle();
    logLines.sinceLastLook();

    advance(std::chrono::seconds(1));  // 3.0 s: the launch's full pass, and the tick finding nothing new
    auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG App launched (com.example.unknown), refreshing cache for potential new items"));
    EXPECT_EQ(countOf(lines, "cacheItemsRegardless: entering (skipRecentMoveCheck=false, "
                             "hasCurrentItemWindowIDs=false, resolveSourcePID=true"),
              1);

    const std::string changed = "cacheItemsIfNeeded: window IDs changed";
    // The item is added at 3.1 s, just after the tick at 3 s, so the check at 5.5 s comes before
    // the next tick and is the first to see it.
    advance(std::chrono::milliseconds(100));
    addItem("First");
    advance(std::chrono::milliseconds(2399));  // 5.499 s
    EXPECT_EQ(countOf(logLines.sinceLastLook(), changed), 0);
    advance(std::chrono::milliseconds(1));  // 5.5 s: the first check
    EXPECT_EQ(countOf(logLines.sinceLastLook(), changed), 1);

    // The same trick for the second check: an item added at 6.1 s has missed the tick at 6 s, and
    // the check at 8.0 s precedes the tick at 9 s.
    advance(std::chrono::milliseconds(600));  // 6.1 s, after the tick
    addItem("Second");
    advance(std::chrono::milliseconds(1899));  // 7.999 s
    EXPECT_EQ(countOf(logLines.sinceLastLook(), changed), 0);
    advance(std::chrono::milliseconds(1));  // 8.0 s: the second check
    EXPECT_EQ(countOf(logLines.sinceLastLook(), changed), 1);
}

// An item manager of its own on an empty menu bar, which the test may end at any time.
using ManagerGoneTest = MenuBarItemManagerTest;

// Two follow-ups are pending when the manager goes, due after 100 ms and 300 ms. Advancing by a
// second brings both due, and each must notice that its manager is gone before it logs or reads
// anything.
TEST_F(ManagerGoneTest, AFollowUpFindsItsManagerGoneAndRunsNoPass) {
    manager->scheduleRecoveryCachePass();
    manager->cachePass().scheduleAuthoritativeRecache({}, MoveResult::moved, std::nullopt);
    manager.reset();
    time.advance(std::chrono::seconds(1));
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

// The empty menu bar gives a reading with no items, which parks the pass in its 250 ms wait. The
// manager ends during that wait, so the resumed pass must check for it before using any of its
// state.
TEST_F(ManagerGoneTest, APassWaitingToReadAgainFindsItsManagerGoneAndTouchesNothing) {
    startTask(loop, manager->cacheItemsRegardless()).detach();
    time.runUntilIdle();
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR cacheItemsRegardless: getMenuBarItems returned ZERO items, retrying in 250ms..."));
    manager.reset();
    time.advance(std::chrono::seconds(1));
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
