/*
 * Drives cache passes through the stages that follow the reading of the bar: the saved-layout
 * apply, the publication of the cache, the search for late profile items and the notch-overflow
 * rebalance. `ScriptedLayoutManager` stands in for the apply and the rebalance, so a test sets
 * their answers beforehand and reads the recorded requests afterwards. In an ordinary pass an
 * apply that answers true ends it unpublished; otherwise it goes on, unless a move recorded
 * meanwhile has made its snapshot stale. While the bar settles after start-up, the cache is
 * published first and the apply is asked after that.
 */
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplyRequest.h"
#include "tests/Vell/ItemManager/CachePassFixture.h"
#include "tests/Vell/ItemManager/CacheWaiter.h"
#include "tests/Vell/ItemManager/SettlingStandInManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// An item manager whose saved-layout apply and notch-overflow rebalance answer as the test scripts them (skipped
// and no move once the script runs out), and note what they were asked.
class ScriptedLayoutManager : public SettlingStandInManager {
public:
    using SettlingStandInManager::SettlingStandInManager;

    Task<bool> applySavedLayout(SavedLayoutApplyRequest request) override {
        // The request is stored before the hook runs, so it can be examined whatever the hook
        // does. The hook runs inside the pass, which lets a test record a move at exactly this
        // stage.
        applyRequests.push_back(request);
        if (whileApplying) whileApplying();
        co_return take(applyAnswers, false);
    }
    Task<MoveResult> rebalanceNotchOverflow(std::vector<MenuBarItem> /*items*/, ControlItemPair /*controlItems*/,
                                            std::function<bool()> /*movePreflight*/) override {
        // The arguments are ignored; the tests only need to know how often the rebalance was asked
        // and to choose its result.
        ++rebalances;
        co_return take(rebalanceResults, MoveResult::noMove);
    }

    std::deque<bool> applyAnswers;
    std::function<void()> whileApplying;
    // The stored copies keep their `preflight`, so a test can call it after the pass has ended.
    std::vector<SavedLayoutApplyRequest> applyRequests;
    std::deque<MoveResult> rebalanceResults;
    int rebalances = 0;

private:
    // An empty script has to be caught first, because `front` on an empty deque is undefined. The
    // answer is copied out before it is popped, so each one is used once.
    template <class T>
    static T take(std::deque<T>& script, T otherwise) {
        if (script.empty()) return otherwise;
        T next = script.front();
        script.pop_front();
        return next;
    }
};

class LateStagesTest : public CachePassTest {
protected:
    // The base fixture builds its manager with this maker, and the `static_cast` behind `scripted`
    // relies on it: with a maker of another type that cast would be undefined.
    LateStagesTest()
        : CachePassTest([](MenuBarItemManager::Dependencies dependencies) {
              return std::make_unique<ScriptedLayoutManager>(std::move(dependencies));
          }) {}

    // The active profile places every item of the bar but the dividers; none of them is sorted yet.
    void activateProfileOfTheBar() {
        std::vector<std::string> identifiers;
        for (const MenuBarItem& item : reading()) {
            if (!item.tag.isControlItem()) identifiers.push_back(item.tag.tagIdentifier());
        }
        // The profile is armed first and the sorted items are then set to none, so the next pass
        // that may move items finds these identifiers as late arrivals.
        manager.rearmActiveProfileLayout(ProfileLayoutSpec{.itemOrder = {{"hidden", identifiers}}});
        state.recordProfileSortedItems(ApplySource::profile, {});
    }
    std::vector<MenuBarItem> reading() {
        // The answers are set up again before reading, so that items added since the fixture was
        // built are covered as well.
        answerEveryItem();
        return enumerate().items;
    }
    // Looking takes the lines away: a second call returns only what was logged in between. A test
    // with several checks on one pass therefore keeps the result in a variable.
    std::vector<std::string> lines() { return logLines.sinceLastLook(); }

    ScriptedLayoutManager& scripted = static_cast<ScriptedLayoutManager&>(manager);
    ProfileApplyState& state = manager.profileApplyState();
};

TEST_F(LateStagesTest, AnOrdinaryPassAsksTheApplyThenPublishesRefreshesSeedsAndAsksTheRebalance) {
    // This pass fills the memory and the item cache that the second pass's request is compared
    // with.
    pass();
    auto attempt = std::make_shared<CacheAttempt>();
    // A copy taken before the second pass, because the request must carry the window list as it
    // stood then.
    const std::vector<WindowID> previous = manager.cachePass().memory().cachedItemWindowIDs;

    pass({.resolveSourcePID = true, .bypassSavedLayoutCooldown = true}, std::nullopt, attempt);

    ASSERT_EQ(scripted.applyRequests.size(), 2u);
    const SavedLayoutApplyRequest& request = scripted.applyRequests.back();
    EXPECT_TRUE(request.bypassCooldown);
    EXPECT_FALSE(request.isEarlyApply);
    EXPECT_EQ(request.cachedItemWindowIDs, previous);
    EXPECT_EQ(request.itemCacheDisplayID, manager.itemCache.get().displayID);
    EXPECT_EQ(request.displayID, manager.itemCache.get().displayID);
    EXPECT_EQ(request.controlItems.hidden.windowID, dividerWindow(MenuBarSectionName::hidden));
    EXPECT_FALSE(request.items.empty());
    // The bypass belongs to the pass that asked for it; the first pass ran with the default
    // options.
    EXPECT_FALSE(scripted.applyRequests.front().bypassCooldown);
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 2);
    EXPECT_TRUE(attempt->didCompleteCycle);
    EXPECT_EQ(scripted.rebalances, 2);
    EXPECT_THAT(lines(), Contains("DEBUG cacheItemsRegardless: finished, cache now has " +
                                  std::to_string(cachedItemCount()) + " managed items"));
}

TEST_F(LateStagesTest, ADispatchedApplyEndsThePassUnpublishedAndResumesTheWaiter) {
    scripted.applyAnswers = {true};
    const CacheWaiter waiter(manager, loop, time);
    auto attempt = std::make_shared<CacheAttempt>();

    // The waiter's token goes with the pass, and the waiter is resumed although nothing was
    // published. `didCompleteCycle` stays false, which is how a caller holding the attempt can
    // tell this end from a completed cycle.
    pass({.resolveSourcePID = true}, waiter.token(), attempt);

    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 0);
    EXPECT_TRUE(manager.itemCache.get().managedItems().empty());
    EXPECT_TRUE(waiter.resumed());
    EXPECT_FALSE(attempt->didCompleteCycle);
    EXPECT_FALSE(manager.cachePipeline().isGateHeld());
    EXPECT_EQ(scripted.rebalances, 0);
    EXPECT_THAT(lines(), Not(Contains(HasSubstr("cacheItemsRegardless: finished"))));
}

TEST_F(LateStagesTest, WhatTheOptionsLeaveOutOfTheLateStages) {
    struct Case {
        std::string name;
        CacheOptions options;
        bool applies;
        bool rebalances;
    };
    // Leaving out the saved-layout apply doesn't touch the rebalance, while suppressing automatic
    // moves removes both. The cycle count rises by one in each case, since neither option holds
    // back the publication.
    const std::vector<Case> cases = {
        {"source processes only", {.resolveSourcePID = true}, true, true},
        {"no saved-layout apply", {.resolveSourcePID = true, .skipSavedLayoutApply = true}, false, true},
        {"no automatic moves", {.resolveSourcePID = true, .suppressAutomaticMoves = true}, false, false},
    };
    for (const Case& c : cases) {
        // Puts the items back to unsorted, so that a case doesn't depend on what the one before it
        // sorted.
        activateProfileOfTheBar();
        scripted.applyRequests.clear();
        scripted.rebalances = 0;
        const std::int64_t cycles = manager.cachePipeline().completedCacheCycles().get();
        time.advance(std::chrono::milliseconds(1));

        pass(c.options);

        EXPECT_EQ(scripted.applyRequests.size(), c.applies ? 1u : 0u) << c.name;
        EXPECT_EQ(scripted.rebalances, c.rebalances ? 1 : 0) << c.name;
        EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), cycles + 1) << c.name;
        const auto passLines = lines();
        EXPECT_THAT(passLines, Contains(HasSubstr("DEBUG cacheItemsRegardless: finished, cache now has "))) << c.name;
        // Without automatic moves the profile's arrivals wait for a pass that may move them.
        EXPECT_EQ(std::ranges::count_if(passLines,
                                        [](const std::string& line) {
                                            return line.find("late-arriving profile item(s)") != std::string::npos;
                                        }),
                  c.rebalances ? 1 : 0)
            << c.name;
        // A re-sort still waiting from this case would otherwise reach into the next one.
        manager.profileResort().cancel();
        settle();
    }
}

TEST_F(LateStagesTest, AMoveWhileTheApplyRunsStopsThePassBeforeItPublishes) {
    // The script is empty, so the apply answers false and the pass would go on to publish; the
    // recorded move is what stops it.
    scripted.whileApplying = [&] { recordMove(); };

    pass();

    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 0);
    EXPECT_THAT(lines(), Contains("DEBUG cacheItemsRegardless: discarding stale snapshot at before cache publish "
                                  "because an item moved during this pass"));
    ASSERT_EQ(scripted.applyRequests.size(), 1u);
    // The pass is over, yet its preflight still refuses because of the move. The look above has
    // already taken the pass's own lines, so the line checked next comes from this call.
    EXPECT_FALSE(scripted.applyRequests.front().preflight());
    EXPECT_THAT(lines(), Contains("DEBUG cacheItemsRegardless: discarding stale snapshot at saved-layout apply "
                                  "preflight because an item moved during this pass"));
}

TEST_F(LateStagesTest, LateProfileItemsAreFoundAfterThePublicationAndOneReSortIsScheduled) {
    activateProfileOfTheBar();
    const auto profileItems = state.activeProfileItemIdentifiers();

    pass();

    const auto passLines = lines();
    EXPECT_THAT(passLines, Contains("INFO Profile re-sort: detected " + std::to_string(profileItems.size()) +
                                    " late-arriving profile item(s): " +
                                    quotedList({profileItems.begin(), profileItems.end()})));
    const auto arrivals = std::ranges::find_if(
        passLines, [](const std::string& line) { return line.find("late-arriving") != std::string::npos; });
    const auto finished = std::ranges::find_if(
        passLines, [](const std::string& line) { return line.find("cacheItemsRegardless: finished") != std::string::npos; });
    EXPECT_LT(arrivals, finished) << "the arrivals come before the finished line";
    EXPECT_EQ(state.profileApplyToken(), 0) << "the re-sort waits half a second";
    // The token goes from 0 to 1 once the 500 ms are over, however many items arrived: they share
    // a single re-sort.
    time.advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_EQ(state.profileApplyToken(), 1) << "the re-sort applied the profile's layout";
}

TEST_F(LateStagesTest, ARebalanceThatMovedItemsKeepsThePublicationAndHandsTheWaiterToTheRecache) {
    for (const MoveResult result : {MoveResult::moved, MoveResult::interrupted}) {
        // One result is scripted per round. The recache that follows finds the script empty and
        // gets `noMove`, so it completes its cycle and resumes the waiter instead of scheduling
        // yet another recache.
        scripted.rebalanceResults = {result};
        // Emptied so that items found after the pass can only come from this round's publication,
        // not from the round before.
        manager.itemCache.set(ItemCache{});
        const std::int64_t cycles = manager.cachePipeline().completedCacheCycles().get();
        const CacheWaiter waiter(manager, loop, time);
        time.advance(std::chrono::milliseconds(1));

        pass({.resolveSourcePID = true}, waiter.token());

        EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), cycles + 1);
        EXPECT_FALSE(manager.itemCache.get().managedItems().empty()) << "the published cache stays in force";
        EXPECT_FALSE(waiter.resumed());
        EXPECT_FALSE(manager.cachePipeline().isGateHeld());
        EXPECT_THAT(lines(), Contains("DEBUG Notch-overflow rebalance attempted item moves; scheduling authoritative "
                                      "recache"));
        // The recache is due 300 ms after the pass. At 299 ms nothing has been logged and the
        // waiter still waits; one more millisecond starts the recache, which adds the second of
        // the two cycles counted below.
        time.advance(std::chrono::milliseconds(299));
        EXPECT_FALSE(waiter.resumed());
        EXPECT_THAT(lines(), IsEmpty());
        time.advance(std::chrono::milliseconds(1));
        settle();
        EXPECT_TRUE(waiter.resumed());
        EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), cycles + 2);
        EXPECT_THAT(lines(), Contains(HasSubstr("DEBUG cacheItemsRegardless: entering (skipRecentMoveCheck=true")));
    }
}

// An item the profile sorted into the hidden section comes back, relaunched, in the visible one: the pass hands it
// back to the profile, and the same pass finds it among the late arrivals.
TEST_F(LateStagesTest, ASortedProfileItemRelaunchedInTheWrongSectionArrivesAgain) {
    // Caches the bar before the item exists, so that its window is new to the pass under test.
    pass();
    const std::string back = "com.example.back:Back";
    addItem(launch("com.example.back"), "Back", -1.0);
    settle();
    answerEveryItem();
    manager.rearmActiveProfileLayout(ProfileLayoutSpec{.itemOrder = {{"hidden", {back}}}});
    const MenuBarItem sorted = itemWithTag({MenuBarItemTag::Namespace::string("com.example.back"), "Back", 1, 0});
    // Marking the item as sorted matters: an unmarked one would be a late arrival anyway, and the
    // step that hands it back to the profile would go unnoticed.
    state.recordProfileSortedItems(ApplySource::profile, std::vector{sorted});
    lines();

    pass();

    const auto passLines = lines();
    // The order of the two steps shows in these lines: the item first loses its sorted mark, and
    // only then can the search for unsorted profile items find it.
    EXPECT_THAT(passLines, Contains("INFO Profile re-sort: detected 1 relaunched profile item(s) with fresh windowID "
                                    "at wrong section: [\"" + back + "\"]"));
    EXPECT_THAT(passLines,
                Contains("INFO Profile re-sort: detected 1 late-arriving profile item(s): [\"" + back + "\"]"));
    time.advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_EQ(state.profileApplyToken(), 1) << "one re-sort";
}

// While the menu bar settles after start-up.
class StartupStageTest : public LateStagesTest {
protected:
    // The flag is set once the base fixture is complete, so the passes of these tests run as
    // settling ones while the set-up does not.
    StartupStageTest() { scripted.settling = true; }
    std::set<std::string> nonControlIdentifiers() {
        // Collected as a set so that it can be compared directly with the profile's sorted
        // identifiers, where order plays no part.
        std::set<std::string> identifiers;
        for (const MenuBarItem& item : reading()) {
            if (!item.tag.isControlItem()) identifiers.insert(item.tag.tagIdentifier());
        }
        return identifiers;
    }
    static constexpr std::string_view kSkipping = "DEBUG cacheItemsRegardless: startup settling active, skipping restore";
};

TEST_F(StartupStageTest, TheFirstDispatchedEarlyApplyIsTheOnlyOneOfItsSettlingPeriod) {
    manager.rearmActiveProfileLayout(ProfileLayoutSpec{});
    // A refusal leaves the period's early apply open, so the second pass asks again; the dispatch
    // then uses it up. The third pass doesn't ask at all, which is why two answers are enough.
    scripted.applyAnswers = {false, true};

    pass();
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1) << "the start-up publication";
    EXPECT_FALSE(manager.cachePass().didAttemptEarlySavedLayoutApply());
    EXPECT_THAT(lines(), Contains(std::string(kSkipping)));
    // The pass accepts the bar as it stands: the items other than the dividers now count as
    // sorted, although the armed profile names none of them.
    EXPECT_EQ(state.profileSortedItemIdentifiers(), nonControlIdentifiers());
    EXPECT_EQ(scripted.rebalances, 0);

    pass();
    EXPECT_TRUE(manager.cachePass().didAttemptEarlySavedLayoutApply());
    EXPECT_THAT(lines(), Contains("DEBUG cacheItemsRegardless: early saved-layout apply dispatched during settling"));

    pass();
    EXPECT_EQ(scripted.applyRequests.size(), 2u) << "no third apply";
    EXPECT_THAT(lines(), Contains(std::string(kSkipping)));
    // Starting a new period clears the mark left by the dispatch, without any pass having to run.
    manager.startSettling("displayConnect", {}, std::chrono::seconds(60));
    EXPECT_FALSE(manager.cachePass().didAttemptEarlySavedLayoutApply()) << "a new settling period may apply early";

    for (const SavedLayoutApplyRequest& request : scripted.applyRequests) {
        EXPECT_TRUE(request.isEarlyApply);
        // These passes ran with default options, so the bypass comes from the early apply itself
        // and not from the caller.
        EXPECT_TRUE(request.bypassCooldown);
    }
    recordMove();
    EXPECT_FALSE(scripted.applyRequests.front().preflight());
    EXPECT_THAT(lines(), Contains("DEBUG cacheItemsRegardless: discarding stale snapshot at early saved-layout apply "
                                  "preflight because an item moved during this pass"));
}

TEST_F(StartupStageTest, TheOptionsKeepTheEarlyApplyAndTheMarkingAway) {
    struct Case {
        std::string name;
        CacheOptions options;
        bool marks;
    };
    // The marking depends on `suppressAutomaticMoves` and not on the apply: with only the apply
    // left out, the items are still marked as sorted.
    const std::vector<Case> cases = {
        {"no saved-layout apply", {.skipSavedLayoutApply = true}, true},
        {"no automatic moves", {.suppressAutomaticMoves = true}, false},
    };
    for (const Case& c : cases) {
        manager.rearmActiveProfileLayout(ProfileLayoutSpec{});
        // Clears the marks, so that those found after the pass were set by that pass.
        state.recordProfileSortedItems(ApplySource::profile, {});
        time.advance(std::chrono::milliseconds(1));

        pass(c.options);

        EXPECT_TRUE(scripted.applyRequests.empty()) << c.name;
        EXPECT_EQ(state.profileSortedItemIdentifiers().empty(), !c.marks) << c.name;
        const auto passLines = lines();
        EXPECT_EQ(count(passLines, std::string(kSkipping)), 1u) << c.name;
        EXPECT_THAT(passLines, Not(Contains(HasSubstr("cacheItemsRegardless: finished")))) << c.name;
    }
}

TEST_F(StartupStageTest, AMoveDuringTheStartupPublicationLeavesOnlyTheStaleSnapshotLine) {
    manager.rearmActiveProfileLayout(ProfileLayoutSpec{});
    // The observer runs as the cycle count changes, which places the move right between the
    // publication and the stages that come after it.
    const Subscription moving = manager.cachePipeline().completedCacheCycles().observe([&] { recordMove(); });

    pass();

    // The stale check stands ahead of both the early apply and the marking, so neither happens,
    // and the skipping line is not reached either.
    EXPECT_TRUE(scripted.applyRequests.empty());
    EXPECT_TRUE(state.profileSortedItemIdentifiers().empty());
    const auto passLines = lines();
    EXPECT_THAT(passLines, Contains("DEBUG cacheItemsRegardless: discarding stale snapshot at after startup cache "
                                    "publish because an item moved during this pass"));
    EXPECT_THAT(passLines, Not(Contains(std::string(kSkipping))));
}

}  // namespace
}  // namespace vell::test
