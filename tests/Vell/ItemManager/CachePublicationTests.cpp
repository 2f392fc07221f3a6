/*
 * Checks what a publication does with a menu bar reading already in hand: when it is held back
 * because a divider is on its way, how items are deduplicated and placed, when the saved order is
 * written, and when a stale pass is dropped. The fixture reads the items and identifies the
 * dividers in its constructor, and publish() hands that stored reading to uncheckedCacheItems, so
 * a test steers the outcome by changing the reading or the manager's state beforehand. Results are
 * read from the item cache, the pipeline's counters, the defaults and the log, where each look
 * takes away the lines seen so far. The last two tests go through the manager's own refresh calls
 * instead.
 */
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "tests/Vell/ItemManager/CachePassFixture.h"
#include "tests/Vell/ItemManager/PendingDivergence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Publications of a reading of the default menu bar, handed over as a pass hands them over.
class CachePublicationTest : public CachePassTest {
protected:
    // The dividers are identified from the list just read, so the read comes first. A test that
    // reads again has to identify again as well, or the pair would belong to an older reading.
    CachePublicationTest() {
        items = readItems();
        controlItems = ControlItemPair::identify(reader, items, dividerWindow(MenuBarSectionName::hidden),
                                                 dividerWindow(MenuBarSectionName::alwaysHidden));
    }
    std::vector<MenuBarItem> readItems() {
        return finish(reader.getMenuBarItems(std::nullopt, MenuBarWindowListOption::activeSpace, true)).items;
    }
    // The pair is dereferenced unchecked, so the dividers must have been identified. The preflight
    // handed over answers true every time, so nothing published through here counts as stale; the
    // preflight test calls uncheckedCacheItems itself.
    void publish(CacheOptions options = {}, std::optional<DisplayID> display = 1) {
        manager.cachePass().uncheckedCacheItems(items, *controlItems, display, options, [] { return true; });
    }
    // Built afresh at each call, so a test can bend the divider bounds of its own copy without
    // affecting the fixture or the next case.
    CacheContext context() const { return CacheContext(*controlItems, 1, reader.bridging()); }
    // Looks only for the key, not its content: it tells a first write from none, but not a second
    // write from the first. A test that expects no write must therefore not have let one through
    // earlier.
    bool savedOrderWritten() const { return defaults.value("MenuBarItemManager.savedSectionOrder").has_value(); }
    // Returns a copy, so the item stays usable after the cache is replaced; at() throws if the
    // section is shorter than the index asks for.
    MenuBarItem itemIn(MenuBarSectionName section, std::size_t index) const {
        return manager.itemCache.get().items(section).at(index);
    }

    std::vector<MenuBarItem> items;
    std::optional<ControlItemPair> controlItems;
};

// midTransitionSection names the section to wait for, or nothing when the reading may go ahead.
// The streak in the pipeline grows by one with each reading held back and returns to zero when the
// dividers are in order or a fourth detection in a row is accepted.
TEST_F(CachePublicationTest, TheGuardHoldsBackUpToThreeReadingsWithADividerOnItsWayAndLetsTheFourthThrough) {
    // An ordered comparison with NaN is false, so a plain test for width <= 256 would take this
    // width for a long one. The case pins that it counts as short.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        double hiddenWidth;
        std::optional<double> alwaysHiddenWidth;
        std::optional<MenuBarSectionName> expected;
    };
    // Both hiding sections are hidden: a long divider is in order, a short one still on its way.
    const std::vector<Case> cases = {
        {"both long", 10000, 10000, std::nullopt},
        {"hidden short", 200, 10000, MenuBarSectionName::hidden},
        {"256 points is short", 256, 10000, MenuBarSectionName::hidden},
        {"a width that is no number is short", kNaN, 10000, MenuBarSectionName::hidden},
        {"always-hidden short", 10000, 200, MenuBarSectionName::alwaysHidden},
        {"both short: hidden first", 200, 200, MenuBarSectionName::hidden},
        {"no always-hidden divider", 10000, std::nullopt, std::nullopt},
    };
    ControlItem& alwaysHiddenDivider = managers->menuBarManager()->section(MenuBarSectionName::alwaysHidden)->controlItem();
    // The guard considers the always-hidden divider only while its status item is visible, so it
    // is switched on for the table and off again for the check near the end.
    alwaysHiddenDivider.storage().statusItem().setVisible(true);
    for (const Case& test : cases) {
        manager.cachePipeline().heldBackSection(std::nullopt);
        // Cases in order start from a streak of 2, so the zero expected afterwards shows that the
        // guard ended the run; from a fresh streak, a guard that never touched the counter would
        // pass too.
        if (!test.expected) {
            for (int held = 0; held < 2; ++held) manager.cachePipeline().heldBackSection(MenuBarSectionName::hidden);
        }
        CacheContext checked = context();
        checked.hiddenControlItemBounds.size.width = test.hiddenWidth;
        checked.alwaysHiddenControlItemBounds.clear();
        if (test.alwaysHiddenWidth) checked.alwaysHiddenControlItemBounds.push_back(makeRect(0, 0, *test.alwaysHiddenWidth, 24));
        EXPECT_EQ(manager.cachePass().midTransitionSection(checked), test.expected) << test.name;
        EXPECT_EQ(manager.cachePipeline().midTransitionSkipStreak(), test.expected ? 1 : 0) << test.name;
    }

    CacheContext onItsWay = context();
    onItsWay.hiddenControlItemBounds.size.width = 200;
    manager.cachePipeline().heldBackSection(std::nullopt);
    // Three readings are held back and leave the streak at 3. The next one is the fourth in a row
    // and is let through, so a divider stuck at a short width cannot stop publications for good.
    for (int held = 1; held <= 3; ++held) EXPECT_EQ(manager.cachePass().midTransitionSection(onItsWay), MenuBarSectionName::hidden);
    logLines.sinceLastLook();
    EXPECT_EQ(manager.cachePass().midTransitionSection(onItsWay), std::nullopt);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR midTransitionSection: hidden section still mid expand/collapse after 4 passes, "
                         "accepting this one"));
    EXPECT_EQ(manager.cachePipeline().midTransitionSkipStreak(), 0) << "the acceptance starts the run again";
    // Since the acceptance put the streak back to zero, this reading is held back as the first of
    // a new run. A divider that stays short thus gets one reading in four through, not every
    // reading after the fourth.
    EXPECT_EQ(manager.cachePass().midTransitionSection(onItsWay), MenuBarSectionName::hidden) << "a fifth detection";
    EXPECT_EQ(manager.cachePipeline().midTransitionSkipStreak(), 1);
    // The streak stands at 1 here, so the zero below has to come from this reading. With the
    // always-hidden bounds cleared, the hidden divider's width alone decides.
    CacheContext inOrder = context();
    inOrder.hiddenControlItemBounds.size.width = 10000;
    inOrder.alwaysHiddenControlItemBounds.clear();
    EXPECT_EQ(manager.cachePass().midTransitionSection(inOrder), std::nullopt);
    EXPECT_EQ(manager.cachePipeline().midTransitionSkipStreak(), 0) << "dividers in order end the run";

    // A switched-off always-hidden section is passed over; without the application state nothing is on its way.
    CacheContext alwaysHiddenShort = context();
    alwaysHiddenShort.alwaysHiddenControlItemBounds = {makeRect(0, 0, 200, 24)};
    // In the table a width of 200 held back this section while its divider was visible, so the
    // switch alone makes the difference.
    alwaysHiddenDivider.storage().statusItem().setVisible(false);
    EXPECT_EQ(manager.cachePass().midTransitionSection(alwaysHiddenShort), std::nullopt);
    manager.useCollaborators(nullptr);
    // This context still has the short hidden divider that was held back above, so only the
    // missing application state explains the empty answer.
    EXPECT_EQ(manager.cachePass().midTransitionSection(onItsWay), std::nullopt);
    EXPECT_EQ(manager.cachePipeline().midTransitionSkipStreak(), 0);
}

TEST_F(CachePublicationTest, ItemsAreSortedOnceByTagAndAnUnchangedReadingCountsACycleWithoutPublishing) {
    // Counted before the list is altered. Both numbers must survive the two changes below: an item
    // that loses its source process is counted as before, and the duplicate is dropped before it
    // is counted.
    const auto valid = std::ranges::count_if(items, CachePass::isValidCacheItem);
    const auto invalid = static_cast<std::ptrdiff_t>(items.size()) - valid;
    // This is the last item only until the duplicate is appended, which is why the check for its
    // message looks at size() - 2.
    items.back().sourcePID = std::nullopt;
    items.push_back(items.front());  // the same tag twice: the first is cached, the second counted nowhere
    publish();

    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG uncheckedCacheItems: skipping duplicate tag " + items.front().logDescription()));
    EXPECT_THAT(lines, Contains("DEBUG uncheckedCacheItems: " + std::to_string(valid) + " valid, " +
                                std::to_string(invalid) + " invalid (filtered), 0 couldn't find section, 0 "
                                "temporarily shown"));
    EXPECT_THAT(lines, Contains("ERROR Missing sourcePID for " + items[items.size() - 2].logDescription()));
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    EXPECT_TRUE(savedOrderWritten());

    // The observer comes in after the first publication, so it sees only what the second one
    // writes. Nothing is written, yet the cycle count goes from 1 to 2: a reading without changes
    // is still a completed cycle.
    int writes = 0;
    const Subscription counting = manager.itemCache.observe([&] { ++writes; });
    publish();
    EXPECT_EQ(writes, 0);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Not updating menu bar item cache, as items haven't changed"));
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 2);
}

// The reading shows the item on the visible side, but the cache must list it in the section and at
// the place its record names for its return.
TEST_F(CachePublicationTest, AnItemShownForAWhileIsCachedWhereItGoesBackAlsoUnderANewWindowWhileItStaysShown) {
    const sim::Pid owner = launchApplication("com.example.shown", "Shown");
    addItem(owner, "Shown", -1.0);
    settle();
    answerEveryItem();
    // The constructor's reading predates the added item, so the list and the divider pair are both
    // taken again.
    items = readItems();
    controlItems = ControlItemPair::identify(reader, items, dividerWindow(MenuBarSectionName::hidden),
                                             dividerWindow(MenuBarSectionName::alwaysHidden));
    publish();
    // This is a copy of the section, and the iterator found in it is used until the end of the
    // test, while the loop replaces the cache itself.
    const auto visible = manager.itemCache.get().items(MenuBarSectionName::visible);
    const auto shown = std::ranges::find_if(visible, [](const MenuBarItem& item) { return item.tag.title == "Shown"; });
    ASSERT_NE(shown, visible.end());
    const MenuBarItem neighbour = itemIn(MenuBarSectionName::hidden, 2);

    struct Case {
        std::string name;
        std::optional<WindowID> recordedWindow;  // none: the window it has now
    };
    for (const Case& test : std::vector<Case>{{"same window", std::nullopt}, {"a new window", 4242}}) {
        MenuBarItem recorded = *shown;
        // Only the record gets the other window; the reading keeps the present one. The match then
        // has to be made without the window ID.
        if (test.recordedWindow) recorded.tag.windowID = test.recordedWindow;
        // Otherwise the first case's record, which has the right window, could answer for the
        // second case.
        manager.temporaryShows().forgetShownItems();
        manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
            recorded, 1, MoveDestination::rightOfItem(neighbour), std::nullopt, MenuBarSectionName::hidden));
        // The same reading is published in both cases, and an unchanged reading writes nothing.
        // Emptying the cache makes each publication place the item anew.
        manager.itemCache.set(ItemCache{});
        publish();
        const auto hidden = manager.itemCache.get().items(MenuBarSectionName::hidden);
        const auto cached = std::ranges::find(hidden, *shown);
        ASSERT_NE(cached, hidden.end()) << test.name;
        // The recorded destination is right of the neighbour, which in the section's list means
        // the entry directly after it.
        EXPECT_EQ(*std::prev(cached), neighbour) << test.name;
    }

    // Under a new window it is recognised only while it stands on the visible side (the window being gone, its
    // recorded bounds tell where).
    MenuBarItem returned = *shown;
    // The record left by the loop's last case names window 4242, so 4243 matches neither it nor
    // the reading. An item carries the ID in two places, and both are changed to keep them in
    // step.
    returned.windowID = 4243;
    returned.tag.windowID = 4243;
    EXPECT_TRUE(manager.cachePass().temporarilyShownContext(returned, context()));
    // Only the position changes: at the neighbour's place in the hidden section, the same item
    // under the same window is no longer recognised.
    returned.bounds = neighbour.bounds;
    EXPECT_FALSE(manager.cachePass().temporarilyShownContext(returned, context()));
}

TEST_F(CachePublicationTest, ASavedOrderIsWrittenOnlyWhenNoRuleHoldsItBack) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        CacheOptions options;
        std::string refusal;  // empty: refused without a message
    };
    const std::vector<Case> cases = {
        {"after a failed move", [] {}, {.suppressSavedOrderPersistence = true},
         "Skipping saveSectionOrder; this cache refresh follows a failed automatic move attempt"},
        {"divergence pending", [&] { observeLayoutDivergence(loop, manager, items, *controlItems); }, {},
         "Skipping saveSectionOrder; layout divergence pending confirmation (applySavedLayout has not yet restored "
         "the cached layout)"},
        {"an automatic move 3 s ago",
         [&] { manager.moves().setLastMoveForTesting(ContinuousClock::now() - std::chrono::seconds(3)); }, {},
         "Skipping saveSectionOrder; within the 5s move cooldown that applySavedLayout also honours"},
        {"the menu bar moved display", [&] {
             // The standing cache says display 2 and publish() uses display 1, which gives the "2
             // -> 1" in the expected message.
             ItemCache standing;
             standing.displayID = 2;
             manager.itemCache.set(standing);
         }, {}, "Skipping saveSectionOrder; menu bar moved display since the standing cache (2 -> 1), relocation in progress"},
        {"an unfinished batch", [&] { manager.recordBulkApplyOutcome(1, false); }, {},
         "Skipping saveSectionOrder; the last bulk apply left planned moves unenacted, so the current arrangement is "
         "partial"},
        {"restoring the order", [&] { manager.profileApplyState().beginRestoringItemOrder(); }, {}, ""},
    };
    for (const Case& test : cases) {
        test.arrange();
        // Arranging a case may log lines of its own, so the log is emptied after it and before the
        // publication.
        logLines.sinceLastLook();
        publish(test.options);
        EXPECT_FALSE(savedOrderWritten()) << test.name;
        if (!test.refusal.empty()) {
            EXPECT_THAT(logLines.sinceLastLook(), Contains("ERROR " + test.refusal)) << test.name;
        }
        // Undoes what any of the cases may have arranged, so that each one is refused for its own
        // reason and not for one left over.
        manager.forgetPendingLayoutDivergence();
        manager.recordBulkApplyOutcome(0, false);
        manager.profileApplyState().endRestoringItemOrder();
        // With an empty standing cache the next reading cannot pass for unchanged, which would
        // leave the order unwritten for the wrong reason.
        manager.itemCache.set(ItemCache{});
        // The move stamped 3 s back is then 8 s old, outside the 5 s cooldown.
        time.advance(std::chrono::seconds(5));
    }

    // The user's own move holds nothing back, and a restore flag set more than 10 s ago is stale.
    manager.profileApplyState().beginRestoringItemOrder();
    // At 11 s the flag is past its limit, so the publication clears it and goes on to write the
    // order. The table's last case, with a flag just set, was refused.
    time.advance(std::chrono::seconds(11));
    manager.moves().recordUserMove();
    publish();
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Resetting stale isRestoringItemOrder flag (timeout)"));
    EXPECT_FALSE(manager.profileApplyState().isRestoringItemOrder());
    EXPECT_TRUE(savedOrderWritten());
}

// The end is for good, so it is checked on a manager of its own.
TEST_F(CachePublicationTest, NoSavedOrderIsWrittenOnceTheApplicationQuits) {
    manager.beginTermination();
    logLines.sinceLastLook();
    publish();
    EXPECT_FALSE(savedOrderWritten());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Skipping saveSectionOrder; the application is quitting, so its items are coming back "
                         "into view"));
}

TEST_F(CachePublicationTest, APreflightAnswersForItsPassUntilAMoveIsStamped) {
    // The preflight is given the timestamp of the last move as it stands now. A move stamped later
    // makes it answer false, and its label ends up in the log line.
    const auto preflight =
        manager.cachePass().snapshotPreflight("cache publish", manager.moves().lastMoveOperationTimestamp().get());
    logLines.sinceLastLook();
    EXPECT_TRUE(preflight());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
    recordMove();
    EXPECT_FALSE(preflight());
    EXPECT_FALSE(preflight()) << "for good";
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG cacheItemsRegardless: discarding stale snapshot at cache publish because an item "
                         "moved during this pass"));

    manager.cachePass().uncheckedCacheItems(items, *controlItems, 1, {}, preflight);
    EXPECT_TRUE(manager.itemCache.get().managedItems().empty()) << "a stale publication publishes nothing";
    // An abandoned publication is not a completed cycle, unlike one that finds its reading
    // unchanged.
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 0);
}

TEST_F(CachePassTest, ARefreshRecachesWhenAnUnresolvedCachedItemCanBeResolved) {
    // The result is dereferenced unchecked, so the simulated world has to hold at least one item
    // with hostedFor set.
    const sim::StatusItem& hosted = *std::ranges::find_if(world.statusItems(), [](const sim::StatusItem& item) {
        return item.hostedFor.has_value();
    });
    answer(hosted.window, std::nullopt);
    // Stored seeds could supply the source process even though the service has no answer. With
    // both gone, the pass caches the item unresolved.
    defaults.remove("MenuBarItemManager.sourcePIDSeeds");
    pass();
    logLines.sinceLastLook();

    finish(manager.cacheItemsIfNeeded());
    settle();
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "the service still knows nothing";

    answerEveryItem();
    time.advance(std::chrono::seconds(2));
    finish(manager.cacheItemsIfNeeded());
    settle();
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("INFO cacheItemsIfNeeded: 1 of 1 item(s) cached without a source process can now be "
                         "resolved; recaching to give them their real identity"));
    // One cycle comes from pass() and one from the recache; the quiet check in between adds none.
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 2);
}

TEST_F(CachePassTest, TheLayoutEditorsRefreshRetriesUntilACycleCompletesAndGivesUpAtItsDeadline) {
    // The clock is not moved here: a refresh whose first pass completes is done after settle(),
    // and the 30 s are only a limit.
    auto refreshing = startTask(loop, manager.refreshLayoutEditorCache(std::chrono::seconds(30), false));
    settle();
    ASSERT_TRUE(refreshing.isFinished());
    EXPECT_TRUE(refreshing.result());
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("suppressAutomaticMoves=true")));

    holdGate();
    auto timingOut = startTask(loop, manager.refreshLayoutEditorCache(std::chrono::seconds(1), false));
    // Five steps of 300 ms reach 1500 ms, past the 1 s deadline, so a refresh that ignored its
    // deadline fails the assertion below instead of looping for ever.
    for (int step = 0; step < 5 && !timingOut.isFinished(); ++step) time.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(timingOut.isFinished());
    EXPECT_FALSE(timingOut.result()) << "never true from a skipped pass";
    const auto lines = logLines.sinceLastLook();
    // While the gate is held, each attempt is skipped with one such line, so the count is the
    // number of attempts made.
    EXPECT_EQ(count(lines, "DEBUG cacheItemsRegardless: serial cache operation already in progress, skipping"), 5u);
    EXPECT_THAT(lines, Contains("ERROR Layout editor cache refresh timed out before an authoritative cycle completed"));
    releaseGate();
}

}  // namespace
}  // namespace vell::test
