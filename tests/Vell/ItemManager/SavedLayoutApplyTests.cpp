/*
 * Runs the saved-layout apply over readings of a simulated menu bar and checks when it dispatches
 * a bulk apply, what layout it hands over and which line it logs when it declines. The fixture's
 * manager records bulk applies instead of carrying them out. A test builds a request, adjusts it
 * or the manager's state, and runs it through apply(), which leaves the log of that run in
 * runLines. Two things lead to a dispatch: a window of the previous pass that is gone, or a
 * divergence from the saved order that is seen twice. Table cases share one manager, so state
 * changed by a case has to be put back before the next.
 */
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplyRequest.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/ItemManager/TriggerControlledItems.h"
#include "tests/Vell/ItemManager/CachePassFixture.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// A window no reading holds: a pass that had it before sees it gone.
constexpr WindowID kGoneWindow = 987654;

// The default MacBook's bar with the application's dividers, the saved order as the bar stands, and the saved-layout
// apply run over fresh readings of it in virtual time.
class SavedLayoutApplyTest : public CachePassTest {
protected:
    SavedLayoutApplyTest()
        : CachePassTest([](MenuBarItemManager::Dependencies dependencies) {
              return std::make_unique<LayoutApplyRecordingItemManager>(std::move(dependencies));
          }) {
        // The bulk apply moves nothing here; what it was handed is what counts.
        recorder.standIn = [this] {
            // Asked while the bulk apply runs, since the check fails once the lease is released at
            // the end. An apply recorded without a check counts as current. The flag is taken
            // before duringApply, so a change made by the test does not reach it.
            wasCurrentDuringApply = !recorder.applies.back().isStillCurrent || recorder.applies.back().isStillCurrent();
            if (duringApply) duringApply();
        };
        // Saving the order in which the bar already stands means that a test starts without a
        // divergence. Unless it changes the order or reports a gone window, the apply skips
        // because the layout matches.
        manager.layoutStore().savedSectionOrder().set(barOrder());
        // The Mac has been up a while: no move and no input lie just behind.
        time.advance(10s);
        logLines.sinceLastLook();
    }

    // A fresh reading with its dividers taken out, as a pass hands it over, with the windows that reading stood for
    // as the previous pass's: no window went away.
    SavedLayoutApplyRequest request(bool isEarlyApply = false) {
        // The item service has to answer before the reading is taken, or the items would come
        // without the source processes that the apply looks at.
        answerEveryItem();
        std::vector<MenuBarItem> items = enumerate().items;
        // Collected before identify takes the dividers out of the items, so the dividers' windows
        // are among those of the previous pass.
        std::vector<WindowID> windows;
        for (const MenuBarItem& item : items) windows.push_back(item.windowID);
        auto pair = ControlItemPair::identify(reader, items, dividerWindow(MenuBarSectionName::hidden),
                                              dividerWindow(MenuBarSectionName::alwaysHidden));
        // A fatal assertion cannot be used in a function that returns a value. A failed
        // identification is reported here, and a blank hidden divider below lets the helper still
        // return a request.
        EXPECT_TRUE(pair);
        const DisplayID display = world.displays().front().id;
        // The same display is given for the cache and for the pass, so a gone window counts as a
        // window change. An early apply also bypasses the move cooldown.
        return {.items = std::move(items),
                .cachedItemWindowIDs = std::move(windows),
                .itemCacheDisplayID = display,
                .controlItems = pair ? *pair : ControlItemPair{.hidden = MenuBarItem{MenuBarItemFacts{}}},
                .displayID = display,
                .bypassCooldown = isEarlyApply,
                .isEarlyApply = isEarlyApply};
    }
    // The same, after a window the previous pass had went away.
    SavedLayoutApplyRequest requestAfterWindowChange() {
        SavedLayoutApplyRequest changed = request();
        // This window is missing from the request's items, which is reason enough to dispatch even
        // while the saved order matches the bar.
        changed.cachedItemWindowIDs.push_back(kGoneWindow);
        return changed;
    }
    // Gives true when the bulk apply was run, and false for a skip as well as for a deferral
    // behind another batch; the lines tell the two apart.
    bool apply(SavedLayoutApplyRequest applied) {
        auto handle = startTask(loop, manager.applySavedLayout(std::move(applied)));
        // Stops as soon as the task is finished, so a run takes up to 5 s of virtual time and
        // usually leaves the spacing of a timeline close to what the test states.
        advanceAwaitingItemService(time, loop, reader.itemService(), 5s, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
        // Replaces the lines of the run before, so expectations about a run have to come before
        // the next call of apply().
        runLines = logLines.sinceLastLook();
        return handle.isFinished() && handle.result();
    }

    // The items the saved order speaks for, each in the section where it stands: right of the hidden divider
    // visible, wholly left of it hidden.
    SectionOrder barOrder() {
        const SavedLayoutApplyRequest now = request();
        // Both lists exist from the start, so at() works even for a section in which no item
        // stands.
        SectionOrder order{{"visible", {}}, {"hidden", {}}};
        const Rect& divider = now.controlItems.hidden.bounds;
        for (const MenuBarItem& item : now.items) {
            if (!isArranged(item)) continue;
            // An item that overlaps the divider fails both tests and is left out. The
            // always-hidden divider is not consulted, so whatever lies wholly left of the hidden
            // one is listed as hidden.
            if (item.bounds.minX() >= divider.maxX()) order["visible"].push_back(item.tag.tagIdentifier());
            if (item.bounds.maxX() <= divider.minX()) order["hidden"].push_back(item.tag.tagIdentifier());
        }
        return order;
    }
    // Leaves out what a saved order cannot place: the application's own control items, items that
    // cannot be hidden or moved, and generic Control Center slots.
    static bool isArranged(const MenuBarItem& item) {
        return !item.tag.isControlItem() && item.tag.canBeHidden() && !item.tag.isControlCenterGenericItem() &&
               item.tag.isMovable();
    }
    // The saved order with the first hidden item saved as visible, so that the bar diverges from it.
    void saveFirstHiddenItemAsVisible() {
        SectionOrder order = barOrder();
        // One item moves away and one has to remain, because tests read the first hidden entry of
        // the saved order afterwards.
        ASSERT_GE(order.at("hidden").size(), 2u);
        const std::string moved = order.at("hidden").front();
        order["hidden"].erase(order["hidden"].begin());
        // The item itself does not move. It stands left of the divider while the saved order now
        // wants it on the right, and that is the divergence.
        order["visible"].push_back(moved);
        manager.layoutStore().savedSectionOrder().set(order);
    }
    // The index counts from 0 in the order as it is saved now, not as the bar stands. An index out
    // of range fails the test and gives an empty string.
    std::string savedAt(const std::string& section, std::size_t index) {
        const auto& list = manager.layoutStore().savedSectionOrder().get().at(section);
        EXPECT_GT(list.size(), index) << section;
        return list.size() > index ? list[index] : std::string();
    }
    static void putHiddenDividerRightOfIcon(SavedLayoutApplyRequest& r) {
        const auto icon = std::ranges::find(r.items, MenuBarItemTag::visibleControlItem(), &MenuBarItem::tag);
        ASSERT_NE(icon, r.items.end());
        // With its left edge at the icon's right edge, the hidden divider stands right of the
        // icon, although the sections need it on the left.
        r.controlItems.hidden.bounds.origin.x = icon->bounds.maxX();
    }
    // Compares the beginning of a line, so a case can leave out an ending that holds computed
    // values, such as the notch's right edge.
    bool sawLine(const std::string& line) const {
        return std::ranges::any_of(runLines, [&](const std::string& logged) { return logged.starts_with(line); });
    }

    // The cast holds because the factory passed to the base fixture builds exactly this type.
    LayoutApplyRecordingItemManager& recorder = static_cast<LayoutApplyRecordingItemManager&>(manager);
    // Refers to the recorder's own list, so clearing recorder.applies empties this view as well.
    const std::vector<LayoutApplyRecordingItemManager::Apply>& applies = recorder.applies;
    bool wasCurrentDuringApply = false;
    // Called in the middle of a bulk apply when set. Tests assign lambdas that refer to locals of
    // a loop pass, so each pass assigns a new one before it applies.
    std::function<void()> duringApply;
    std::vector<std::string> runLines;
};

TEST_F(SavedLayoutApplyTest, EveryRefusalIsASkipWithItsLineAndDispatchesNothing) {
    // arrange changes the manager before the request is built, adjust changes the finished
    // request, and undo takes back what the common clean-up after each case does not cover.
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::function<void(SavedLayoutApplyRequest&)> adjust;
        std::string line;
        std::function<void()> undo = [] {};
    };
    // Two outcomes in a row that each leave one move undone are enough to make the circuit breaker
    // pause automatic moves.
    const auto trip = [&] {
        manager.recordBulkApplyOutcome(1, true);
        manager.recordBulkApplyOutcome(1, true);
    };
    // The saved order and the gone window would let an unaltered request through, so each skip
    // comes from the one thing its case changes. The cooldown includes its end: a move exactly 5 s
    // ago still blocks, while the next test shows 5001 ms passing.
    const std::vector<Case> cases = {
        {"a superseded snapshot", [] {}, [](auto& r) { r.preflight = [] { return false; }; },
         "DEBUG applySavedLayout: skipping superseded cache snapshot"},
        {"no saved order", [&] { manager.layoutStore().savedSectionOrder().set({}); }, [](auto&) {},
         "DEBUG applySavedLayout: skipping, savedSectionOrder is empty"},
        {"a provisional pair", [] {},
         [](auto& r) { r.controlItems.resolution = ControlItemPair::Resolution::axFrameCorrelation; },
         "DEBUG applySavedLayout: skipping for provisional AX-frame correlation"},
        {"the next relocation suppressed", [&] { manager.newLeftmostItemRelocator().suppressNextRelocation(); },
         [](auto&) {}, "DEBUG applySavedLayout: skipping, suppressNextNewLeftmostItemRelocation armed",
         [&] { manager.newLeftmostItemRelocator().liftSuppression(); }},
        {"a profile apply in flight",
         [&] {
             const LayoutStore& store = manager.layoutStore();
             // Arms the state with the pins and the order already in the store, so rolling it back
             // leaves the layout as it was.
             manager.profileApplyState().armProfileApplyState(ApplySource::profile,
                                          {.pinnedHidden = store.pinnedHiddenBundleIDs().get(),
                                           .pinnedAlwaysHidden = store.pinnedAlwaysHiddenBundleIDs().get(),
                                           .sectionOrder = store.savedSectionOrder().get()});
         },
         [](auto&) {}, "DEBUG applySavedLayout: skipping, profile apply in flight",
         [&] {
             // The rollback is given the token of the apply that was just armed, which names the
             // apply to abandon.
             manager.profileApplyState().rollbackAbortedProfileApply(manager.profileApplyState().profileApplyToken());
         }},
        {"a move 4.9 s ago", [&] { manager.moves().setLastMoveForTesting(ContinuousClock::now() - 4900ms); },
         [](auto&) {}, "DEBUG applySavedLayout: skipping, within 5s move cooldown"},
        {"a move exactly 5 s ago", [&] { manager.moves().setLastMoveForTesting(ContinuousClock::now() - 5s); },
         [](auto&) {}, "DEBUG applySavedLayout: skipping, within 5s move cooldown"},
        {"the circuit breaker pausing moves", trip, [](auto&) {},
         "ERROR applySavedLayout: skipping, automatic moves are paused (",
         [&] {
             // The cases that follow need automatic moves again, so an outcome with nothing undone
             // is recorded and the clock is moved on by 61 s.
             manager.recordBulkApplyOutcome(0, true);
             time.advance(61s);
         }},
        {"a menu bar geometry that has not reached past the notch", [] {},
         [](auto& r) {
             // Control Center's icon sets the right boundary in the logged line. Put at 700, it
             // lies short of the notch's right edge, which a settled bar has to reach past.
             for (MenuBarItem& item : r.items) {
                 if (item.tag == MenuBarItemTag::bentoBox()) item.bounds.origin.x = 700;
             }
         },
         "DEBUG applySavedLayout: skipping, menu bar geometry not settled (rightBoundary=700.0, notch.maxX="},
        {"no saved item on the bar",
         [&] { manager.layoutStore().savedSectionOrder().set({{"hidden", {"com.example.gone:Gone"}}}); },
         [](auto&) {}, "DEBUG applySavedLayout: skipping, no saved items currently present"},
        {"every saved item held by a trigger",
         [&] {
             // Gathers the identifiers of all saved sections; if one were left free, the order
             // would still have something to place and the apply would go on.
             std::set<std::string> held;
             for (const auto& [section, identifiers] : manager.layoutStore().savedSectionOrder().get()) {
                 held.insert(identifiers.begin(), identifiers.end());
             }
             manager.updateTriggerControlledItems(held);
         },
         [](auto&) {}, "DEBUG applySavedLayout: skipping, every saved item is currently trigger-controlled",
         [&] { manager.updateTriggerControlledItems({}); }},
    };
    for (const Case& c : cases) {
        // Copied before arrange, since some cases overwrite the order and the copy is what
        // restores it below.
        const SectionOrder saved = manager.layoutStore().savedSectionOrder().get();
        c.arrange();
        SavedLayoutApplyRequest skipped = requestAfterWindowChange();
        c.adjust(skipped);

        EXPECT_FALSE(apply(std::move(skipped))) << c.what;

        EXPECT_TRUE(sawLine(c.line)) << c.what << "\n" << ::testing::PrintToString(runLines);
        EXPECT_THAT(runLines, Not(Contains(HasSubstr("dispatching bulk apply")))) << c.what;
        EXPECT_THAT(applies, IsEmpty()) << c.what;
        c.undo();
        // Without this, the move times set by the cooldown cases could make the next case skip for
        // the cooldown instead of its own reason.
        manager.moves().setLastMoveForTesting(std::nullopt);
        manager.layoutStore().savedSectionOrder().set(saved);
        // The undo steps may log as well, and their lines must not count towards the next run.
        logLines.sinceLastLook();
    }
}

TEST_F(SavedLayoutApplyTest, TheCooldownEndsAfterFiveSecondsAndABypassIgnoresIt) {
    // One millisecond past the limit is enough; the refusal test covers the limit itself.
    manager.moves().setLastMoveForTesting(ContinuousClock::now() - 5001ms);
    EXPECT_TRUE(apply(requestAfterWindowChange()));

    manager.moves().setLastMoveForTesting(ContinuousClock::now() - 1s);
    SavedLayoutApplyRequest bypassing = requestAfterWindowChange();
    // A move 1 s ago would block this request, so the flag alone lets it through.
    bypassing.bypassCooldown = true;
    EXPECT_TRUE(apply(std::move(bypassing)));
    EXPECT_EQ(applies.size(), 2u);
}

TEST_F(SavedLayoutApplyTest, OnlyAWindowGoneOnTheSameDisplayIsAWindowChange) {
    struct Case {
        std::string what;
        std::function<void(SavedLayoutApplyRequest&)> adjust;
        bool isWindowChange;
    };
    // The saved order matches the bar throughout, so a dispatch here can come from nothing but the
    // window comparison. An unknown display on either side does not count as a change of display;
    // two known displays that differ do, and then gone windows prove nothing.
    const std::vector<Case> cases = {
        {"a window gone", [](auto& r) { r.cachedItemWindowIDs.push_back(kGoneWindow); }, true},
        {"a window gone with the cache's display unknown",
         [](auto& r) {
             r.cachedItemWindowIDs.push_back(kGoneWindow);
             r.itemCacheDisplayID.reset();
         },
         true},
        {"a window gone with the pass's display unknown",
         [](auto& r) {
             r.cachedItemWindowIDs.push_back(kGoneWindow);
             r.displayID.reset();
         },
         true},
        {"a window gone while the display changed",
         [](auto& r) {
             r.cachedItemWindowIDs.push_back(kGoneWindow);
             // One more than the cache's display is certain to differ from it, which is all the
             // comparison needs.
             r.displayID = *r.itemCacheDisplayID + 1;
         },
         false},
        {"no previous windows", [](auto& r) { r.cachedItemWindowIDs.clear(); }, false},
        {"only a generic Control Center slot gone",
         [](auto& r) {
             // The list is replaced rather than extended, so the slot is the sole window of the
             // previous pass. Being listed as generic as well keeps its absence from counting.
             r.cachedItemWindowIDs = {kGoneWindow};
             r.cachedControlCenterGenericWindowIDs = {kGoneWindow};
         },
         false},
        {"the dividers' windows, which a reading hands over apart from its items",
         [&](auto& r) { r.cachedItemWindowIDs.push_back(dividerWindow(MenuBarSectionName::hidden)); }, false},
    };
    for (const Case& c : cases) {
        SavedLayoutApplyRequest tried = request();
        c.adjust(tried);

        EXPECT_EQ(apply(std::move(tried)), c.isWindowChange) << c.what;

        if (c.isWindowChange) {
            EXPECT_THAT(runLines, Contains("INFO applySavedLayout: dispatching bulk apply (windowID change)")) << c.what;
        } else {
            // The skip line names both tests, which shows that the run got past the window
            // comparison and found no divergence either.
            EXPECT_THAT(runLines,
                        Contains("DEBUG applySavedLayout: skipping, no windowID change and saved layout matches current"))
                << c.what;
        }
    }
}

TEST_F(SavedLayoutApplyTest, ADivergenceCountsWhenSeenAgainWithinThirtySecondsOnPassesThatReachTheTest) {
    const std::string observed = "DEBUG applySavedLayout: divergence observed, awaiting confirmation on next cycle";
    const std::string confirmed = "DEBUG applySavedLayout: divergence confirmed on second consecutive cycle";
    const std::string matches = "DEBUG applySavedLayout: skipping, no windowID change and saved layout matches current";
    // One pass of a timeline: how long after the last one it comes, whether the bar diverges then, whether the
    // pass stops before the test, and what it comes to.
    struct Pass {
        Duration after;
        bool diverges;
        std::vector<std::string> lines;
        bool dispatches = false;
        // Such a pass is given a provisional divider pair, which ends the run before the
        // divergence test.
        bool stopsEarlier = false;
    };
    struct Timeline {
        std::string what;
        std::vector<Pass> passes;
    };
    // The first sight sets a stamp and dispatches nothing. Seen again 20 s later, within the 30 s
    // limit, the divergence is confirmed; after 40 s the stamp is too old and the sight counts as
    // a first one. A matching pass clears the stamp, whereas one that stops early leaves it, so
    // the third pass of that timeline confirms what was seen about 10 s before.
    const std::vector<Timeline> timelines = {
        {"seen again 20 s later", {{0s, true, {observed, matches}}, {20s, true, {confirmed}, true}}},
        {"seen again only 40 s later", {{0s, true, {observed, matches}}, {40s, true, {observed, matches}}}},
        {"a pass without divergence between",
         {{0s, true, {observed, matches}}, {5s, false, {matches}}, {5s, true, {observed, matches}}}},
        {"a pass that stops before the test leaves the stamp",
         {{0s, true, {observed, matches}}, {5s, true, {}, false, true}, {5s, true, {confirmed}, true}}},
        {"a matching bar never dispatches", {{0s, false, {matches}}, {3s, false, {matches}}}},
    };
    // Taken once, before any divergence is saved, to be put back on the passes that are to match.
    const SectionOrder matching = barOrder();
    for (const Timeline& timeline : timelines) {
        std::size_t dispatched = 0;
        for (std::size_t index = 0; index < timeline.passes.size(); ++index) {
            const Pass& pass = timeline.passes[index];
            const std::string where = timeline.what + ", pass " + std::to_string(index + 1);
            time.advance(pass.after);
            if (pass.diverges) {
                // Works from the bar and not from the saved order, so on repeated passes it saves
                // the same divergence again instead of moving a further item.
                saveFirstHiddenItemAsVisible();
            } else {
                manager.layoutStore().savedSectionOrder().set(matching);
            }
            SavedLayoutApplyRequest tried = request();
            if (pass.stopsEarlier) tried.controlItems.resolution = ControlItemPair::Resolution::axFrameCorrelation;

            EXPECT_EQ(apply(std::move(tried)), pass.dispatches) << where;

            for (const std::string& line : pass.lines) EXPECT_THAT(runLines, Contains(line)) << where;
            // Comparing the match with the expectation checks both directions: the line has to be
            // there on a dispatch and absent otherwise.
            EXPECT_EQ(::testing::Matches(Contains("INFO applySavedLayout: dispatching bulk apply (layout divergence)"))(
                          runLines),
                      pass.dispatches)
                << where;
            dispatched += pass.dispatches;
            EXPECT_EQ(applies.size(), dispatched) << where;
        }
        // A timeline may end with a stamp still set, which would turn the first sight in the next
        // one into a confirmation.
        manager.forgetPendingLayoutDivergence();
        recorder.applies.clear();
        time.advance(1min);
    }
}

TEST_F(SavedLayoutApplyTest, TheDispatchHandsTheTriggerAdjustedSavedOrderToAnAutomaticBulkApplyUnderItsLease) {
    saveFirstHiddenItemAsVisible();
    // Read after the order was changed, so this is the item that still is saved as hidden, not the
    // one just moved to visible.
    const std::string held = savedAt("hidden", 0);
    manager.updateTriggerControlledItems({held});
    manager.layoutStore().pinnedHiddenBundleIDs().set({"com.example.pinned"});
    // A request for one apply: the run takes it up and clears it, as the later expectation finds.
    manager.savedLayoutApplier().enforceConcealedSectionOrderOnNextApply();
    bool snapshotCurrent = true;
    SavedLayoutApplyRequest dispatched = requestAfterWindowChange();
    dispatched.preflight = [&] { return snapshotCurrent; };

    ASSERT_TRUE(apply(std::move(dispatched)));

    ASSERT_EQ(applies.size(), 1u);
    const LayoutApplyRecordingItemManager::Apply& call = applies.front();
    // A trigger takes its item out of the layout that is handed over but not out of the stored
    // order, so the expected order is the stored one less that item.
    SectionOrder expected = manager.layoutStore().savedSectionOrder().get();
    std::erase(expected["hidden"], held);
    EXPECT_EQ(call.layout.sectionOrder, expected);
    EXPECT_EQ(call.layout.itemOrder, expected);
    for (const auto& [section, identifiers] : expected) {
        for (const std::string& identifier : identifiers) {
            // The map has to agree with the section lists entry by entry, since the layout carries
            // the same placement in both forms.
            EXPECT_EQ(call.layout.itemSectionMap.at(identifier), section) << identifier;
        }
    }
    EXPECT_FALSE(call.layout.itemSectionMap.contains(held));
    EXPECT_EQ(call.layout.pinnedHidden, std::set<std::string>{"com.example.pinned"});
    EXPECT_EQ(call.source, ApplySource::savedOrder);
    EXPECT_TRUE(call.isAutomatic);
    EXPECT_FALSE(call.skipsStartupSettlingWait);
    EXPECT_TRUE(call.enforcesConcealedSectionOrder);
    // Taking it reads and clears at once, so false here means that the apply has already taken it.
    EXPECT_FALSE(manager.savedLayoutApplier().takeConcealedSectionOrderEnforcement()) << "consumed";
    EXPECT_TRUE(wasCurrentDuringApply);
    EXPECT_FALSE(manager.layoutBatches().activeLease()) << "released at the end";
    EXPECT_THAT(runLines, Contains("INFO applySavedLayout: dispatching bulk apply (windowID change)"));
    // The check the apply holds follows the lease and the caller's snapshot.
    EXPECT_FALSE(call.isStillCurrent()) << "the lease is gone";
    // The new lease is of the same kind as the apply's, so a check that compared kinds would pass;
    // it has to be tied to the one lease the apply held.
    const auto lease = manager.acquireLayoutBatchLease(LayoutBatchKind::savedRestore);
    EXPECT_FALSE(call.isStillCurrent()) << "a newer lease is not the apply's";
    manager.releaseLayoutBatchLease(*lease);
}

TEST_F(SavedLayoutApplyTest, TheBulkApplysCheckFailsOnceANewerLeaseOrAMoveCameBetween) {
    struct Case {
        std::string what;
        // Receives the flag that the request's preflight reads, so a case can make the caller's
        // snapshot stale in the middle of the apply.
        std::function<void(bool&)> duringApply;
        bool isCurrent;
    };
    // The check needs both its own lease and a current snapshot. The second case takes away the
    // lease and the third the snapshot, and either one is enough to fail it.
    const std::vector<Case> cases = {
        {"nothing came between", [](bool&) {}, true},
        {"a profile re-sort took the lease", [&](bool&) { manager.acquireLayoutBatchLease(LayoutBatchKind::profileResort); },
         false},
        {"the person moved an item", [](bool& snapshot) { snapshot = false; }, false},
    };
    for (const Case& c : cases) {
        bool snapshotCurrent = true;
        std::optional<bool> seen;
        duringApply = [&] {
            c.duringApply(snapshotCurrent);
            // Asked from within the bulk apply, because afterwards the lease is gone and the
            // answer would be false even when nothing came between.
            seen = applies.back().isStillCurrent();
        };
        SavedLayoutApplyRequest dispatched = requestAfterWindowChange();
        dispatched.preflight = [&] { return snapshotCurrent; };

        // The recorder does not act on the check, so the run still counts as applied in all three
        // cases.
        EXPECT_TRUE(apply(std::move(dispatched))) << c.what;

        EXPECT_EQ(seen, c.isCurrent) << c.what;
        // A superseded run leaves the newer lease alone.
        EXPECT_EQ(manager.layoutBatches().activeLease().has_value(), !c.isCurrent && snapshotCurrent) << c.what;
        // The re-sort's lease is still active after its case and would defer the saved restore of
        // the next one.
        if (const auto& active = manager.layoutBatches().activeLease()) manager.releaseLayoutBatchLease(*active);
    }
}

TEST_F(SavedLayoutApplyTest, ABatchOfAnotherKindDefersTheApplyAfterItsDispatchLine) {
    // Holds the batch for a different kind of work before the apply asks for its own lease.
    const auto resort = manager.acquireLayoutBatchLease(LayoutBatchKind::profileResort);
    manager.savedLayoutApplier().enforceConcealedSectionOrderOnNextApply();

    EXPECT_FALSE(apply(requestAfterWindowChange()));

    // This line comes before the lease is requested, so it shows the decision to apply and not
    // that a bulk apply ran.
    EXPECT_THAT(runLines, Contains("INFO applySavedLayout: dispatching bulk apply (windowID change)"));
    EXPECT_THAT(runLines, Contains("DEBUG Layout batch savedRestore deferred behind profileResort"));
    EXPECT_THAT(applies, IsEmpty());
    // The enforcement is taken up after the lease is won; taken any earlier, a deferred run would
    // use it up without effect.
    EXPECT_TRUE(manager.savedLayoutApplier().takeConcealedSectionOrderEnforcement()) << "left for the apply that runs";
    // The deferred run must neither release nor replace a lease that it does not own.
    EXPECT_EQ(manager.layoutBatches().activeLease(), resort);
}

TEST_F(SavedLayoutApplyTest, AfterACleanBulkApplyOnlyTheShieldsNoTriggerHoldsThatTheOrderPlacesGo) {
    // The three items differ in one point each: this one is placed by the saved order and free,
    // the next is placed but gets held by a trigger, and the last has no place in the order.
    const std::string placed = savedAt("hidden", 0);
    const std::string held = savedAt("hidden", 1);
    const std::string unplaced = "com.example.gone:Gone";
    struct Case {
        std::string what;
        std::int64_t unenacted;
        bool completes;
        std::set<std::string> left;
    };
    // A clean outcome leaves no move undone and runs to its end. Then just the shield of the first
    // item goes: the second is held again and the order does not place the third. Either flaw in
    // the outcome keeps all three.
    const std::vector<Case> cases = {
        {"a clean apply", 0, true, {held, unplaced}},
        {"an apply that left a move undone", 1, true, {placed, held, unplaced}},
        {"an apply that did not run to its end", 0, false, {placed, held, unplaced}},
    };
    const SectionOrder saved = manager.layoutStore().savedSectionOrder().get();
    // A second order that also places the gone item, because an item needs a place in the order at
    // the moment of its release to get a shield.
    SectionOrder placingAll = saved;
    placingAll["hidden"].push_back(unplaced);
    for (const Case& c : cases) {
        // The trigger of the case before lets go where no saved order places it, and triggers take the shields
        // left back; then they let go of all three while the saved order still placed the one it no longer does.
        manager.layoutStore().savedSectionOrder().set({});
        manager.updateTriggerControlledItems({});
        manager.updateTriggerControlledItems({placed, held, unplaced});
        // This order has to be in force before the release on the next line, which is what puts up
        // the three shields.
        manager.layoutStore().savedSectionOrder().set(placingAll);
        manager.updateTriggerControlledItems({});
        manager.layoutStore().savedSectionOrder().set(saved);
        // Ends the test if the set-up did not leave all three shields, since the counts below
        // would then mean nothing.
        ASSERT_EQ(manager.triggerControlledItems().restorationShields(), (std::set<std::string>{placed, held, unplaced}));
        duringApply = [&] {
            // A trigger takes an item the apply placed, naming it with an instance index the item lacks.
            manager.updateTriggerControlledItems({held + ":1"});
            // The recording manager carries out no moves, so the outcome that decides about the
            // shields has to be reported here, before the run ends.
            manager.recordBulkApplyOutcome(c.unenacted, c.completes);
        };
        SavedLayoutApplyRequest dispatched = requestAfterWindowChange();

        EXPECT_TRUE(apply(std::move(dispatched))) << c.what;

        EXPECT_EQ(manager.triggerControlledItems().restorationShields(), c.left) << c.what;
        // One of three shields goes after a clean apply, so fewer than three left means that the
        // line naming one cleared shield is due.
        const bool cleared = c.left.size() < 3;
        EXPECT_EQ(::testing::Matches(Contains(
                      "DEBUG Cleared 1 trigger release restoration shield(s) after a clean saved-layout apply"))(runLines),
                  cleared)
            << c.what;
    }
}

TEST_F(SavedLayoutApplyTest, TheUnresolvedCheckStopsOnlyWhenMoreThanHalfOfAtLeastFourItemsAreUnknown) {
    struct Case {
        std::size_t items;
        std::size_t unresolved;
        bool isEarlyApply;
        bool skips;
    };
    // Three of 4 is more than half and skips; 2 of 4 is exactly half and goes on. Three of 3 goes
    // on too, since fewer than four items are not judged. The early apply is exempt, even with 3
    // of 4 unknown.
    const std::vector<Case> cases = {
        {3, 3, false, false}, {4, 3, false, true}, {4, 2, false, false}, {4, 3, true, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.unresolved) + " of " + std::to_string(c.items) +
                                 (c.isEarlyApply ? " in the early apply" : "");
        SavedLayoutApplyRequest tried = request(c.isEarlyApply);
        tried.cachedItemWindowIDs.push_back(kGoneWindow);
        // The first item is a saved one that stays resolved: the early apply has it to hand over.
        ASSERT_TRUE(isArranged(tried.items.front()));
        // Cuts the reading down to the number of items the case asks for, so that the share is
        // worked out over exactly these.
        tried.items.erase(tried.items.begin() + static_cast<std::ptrdiff_t>(c.items), tried.items.end());
        // Counts back from the end: with 3 of 4 unresolved the indices 1, 2 and 3 lose their
        // source and item 0 keeps it, while 3 of 3 starts at 0.
        for (std::size_t index = c.items - c.unresolved; index < c.items; ++index) tried.items[index].sourcePID.reset();

        EXPECT_EQ(apply(std::move(tried)), !c.skips) << what;

        const std::string line = "INFO applySavedLayout: skipping, " + std::to_string(c.unresolved) + "/" +
                                 std::to_string(c.items) + " items have unresolved sourcePIDs (XPC resolution likely failed)";
        EXPECT_EQ(::testing::Matches(Contains(line))(runLines), c.skips) << what;
    }
}

TEST_F(SavedLayoutApplyTest, TheEarlyApplyHandsOverOnlyTheResolvedItemsAndSkipsWhenThereAreNone) {
    saveFirstHiddenItemAsVisible();
    SavedLayoutApplyRequest early = request(true);
    early.cachedItemWindowIDs.push_back(kGoneWindow);
    // The saved order was changed first, so this entry really belongs to the hidden section that
    // the early apply is to hand over.
    const std::string resolved = savedAt("hidden", 0);
    for (MenuBarItem& item : early.items) {
        if (item.tag.tagIdentifier() != resolved) item.sourcePID.reset();
    }
    // Copied after the gone window was added, so both requests have the same reason to dispatch
    // and differ in one resolved item.
    SavedLayoutApplyRequest none = early;
    for (MenuBarItem& item : none.items) item.sourcePID.reset();

    EXPECT_FALSE(apply(std::move(none)));
    EXPECT_THAT(runLines, Contains("DEBUG applySavedLayout: skipping, no saved items have resolved identities yet"));
    // With all sources unknown an ordinary run would stop at the share of unresolved items; the
    // early apply has to reach its own skip instead.
    EXPECT_THAT(runLines, Not(Contains(HasSubstr("unresolved sourcePIDs"))));

    ASSERT_TRUE(apply(std::move(early)));
    ASSERT_EQ(applies.size(), 1u);
    // The early apply asks the bulk apply not to wait for start-up to settle, while the ordinary
    // dispatch above leaves that wait in place.
    EXPECT_TRUE(applies.front().skipsStartupSettlingWait);
    EXPECT_EQ(applies.front().layout.sectionOrder.at("hidden"), std::vector<std::string>{resolved});
    // The section keeps its entry with an empty list, although none of its items is resolved.
    EXPECT_THAT(applies.front().layout.sectionOrder.at("visible"), IsEmpty());
}

TEST_F(SavedLayoutApplyTest, TheEarlyApplyNamesItsReasonOnAConfirmedDivergence) {
    saveFirstHiddenItemAsVisible();
    // No window is gone in this request, so the first sight of the divergence sets the stamp and
    // the second, 1 s later, dispatches.
    EXPECT_FALSE(apply(request(true)));
    time.advance(1s);
    EXPECT_TRUE(apply(request(true)));
    EXPECT_THAT(runLines,
                Contains("INFO applySavedLayout: dispatching bulk apply (layout divergence, resolved identities only)"));
}

TEST_F(SavedLayoutApplyTest, DividersThatLeaveNoRoomOrStandOutOfOrderStopTheApplyWithTheirWarnings) {
    const std::string prefix = "ERROR applySavedLayout: skipping (windowID change); ";
    struct Case {
        std::string what;
        std::function<void(SavedLayoutApplyRequest&)> adjust;
        // Builds the expected line from the adjusted request, because the message quotes the
        // dividers' positions.
        std::function<std::string(const SavedLayoutApplyRequest&)> line;
    };
    // Repeats the message with the same number formatting, and with "unresolved" in place of the
    // always-hidden position when there is no such divider.
    const auto outOfOrder = [&](const SavedLayoutApplyRequest& r) {
        const auto icon = std::ranges::find(r.items, MenuBarItemTag::visibleControlItem(), &MenuBarItem::tag);
        return prefix + "section dividers are out of order (visibleCtrl.minX=" + doubleDescription(icon->bounds.minX()) +
               ", hidden.minX=" + doubleDescription(r.controlItems.hidden.bounds.minX()) + ", alwaysHiddenCtrl.minX=" +
               (r.controlItems.alwaysHidden ? doubleDescription(r.controlItems.alwaysHidden->bounds.minX())
                                            : std::string("unresolved")) +
               ")";
    };
    const std::vector<Case> cases = {
        {"an always-hidden divider at the hidden one's left edge",
         [](auto& r) {
             MenuBarItem alwaysHidden = r.controlItems.hidden;
             alwaysHidden.windowID = kGoneWindow + 1;
             // Puts the right edge one point past the hidden divider's left edge: the left edge,
             // hidden.minX - width + 1, plus the width gives hidden.minX + 1. That leaves no room
             // between the two.
             alwaysHidden.bounds.origin.x = r.controlItems.hidden.bounds.minX() - alwaysHidden.bounds.width() + 1;
             r.controlItems.alwaysHidden = alwaysHidden;
         },
         [&](const SavedLayoutApplyRequest& r) {
             return "ERROR " + SavedLayoutApplier::zeroWidthHiddenSectionMessage("windowID change", r.controlItems);
         }},
        {"the always-hidden divider right of the hidden one, with no hidden item saved",
         [&](auto& r) {
             ASSERT_TRUE(r.controlItems.alwaysHidden);
             // Without hidden items to place, a hidden section of no width stops nothing.
             SectionOrder order = manager.layoutStore().savedSectionOrder().get();
             // The items saved as hidden are now saved as visible, so there are still present
             // items to place and the run does not stop for lack of them.
             order["visible"] = order["hidden"];
             order.erase("hidden");
             manager.layoutStore().savedSectionOrder().set(order);
             // Starts where the hidden divider ends, which reverses the two and leaves the order
             // of the dividers as the reason to stop.
             r.controlItems.alwaysHidden->bounds.origin.x = r.controlItems.hidden.bounds.maxX();
         },
         outOfOrder},
        {"the hidden divider right of the application's icon without an always-hidden one",
         [](auto& r) {
             r.controlItems.alwaysHidden.reset();
             putHiddenDividerRightOfIcon(r);
         },
         outOfOrder},
        {"the hidden divider right of the application's icon",
         [](auto& r) {
             // The always-hidden divider stays where it is, left of the hidden one, so there is
             // room between them and the icon alone is out of order.
             ASSERT_TRUE(r.controlItems.alwaysHidden);
             putHiddenDividerRightOfIcon(r);
         },
         outOfOrder},
    };
    const SectionOrder saved = manager.layoutStore().savedSectionOrder().get();
    for (const Case& c : cases) {
        SavedLayoutApplyRequest refused = requestAfterWindowChange();
        c.adjust(refused);
        // Worked out before the request is moved into apply(), after which its dividers could no
        // longer be read.
        const std::string line = c.line(refused);

        EXPECT_FALSE(apply(std::move(refused))) << c.what;

        EXPECT_THAT(runLines, Contains(line)) << c.what << "\n" << ::testing::PrintToString(runLines);
        EXPECT_THAT(applies, IsEmpty()) << c.what;
        // The case without hidden items rewrites the saved order, and the cases after it need
        // hidden items again.
        manager.layoutStore().savedSectionOrder().set(saved);
    }
    const SavedLayoutApplyRequest zeroWidth = requestAfterWindowChange();
    ControlItemPair withoutAlwaysHidden = zeroWidth.controlItems;
    withoutAlwaysHidden.alwaysHidden.reset();
    // Asks for the message directly, for a pair without an always-hidden divider, where both of
    // its values read "nil".
    EXPECT_THAT(SavedLayoutApplier::zeroWidthHiddenSectionMessage("layout divergence", withoutAlwaysHidden),
                HasSubstr("; hidden section has zero width between the dividers (hidden.minX=" +
                          doubleDescription(withoutAlwaysHidden.hidden.bounds.minX()) + " windowID=" +
                          std::to_string(withoutAlwaysHidden.hidden.windowID) + ", alwaysHidden.maxX=nil windowID=nil)"));
}

TEST_F(SavedLayoutApplyTest, ItemsRightOfTheHiddenDividerOnTwoDisplaysStopTheApply) {
    world.attachDisplay(plainDisplay());
    settle();
    SavedLayoutApplyRequest spread = requestAfterWindowChange();
    for (MenuBarItem& item : spread.items) {
        if (item.bounds.minX() >= spread.controlItems.hidden.bounds.minX()) {
            // One item is enough: it is placed far to the right while the others keep their
            // positions, so the items right of the divider span two displays. Moving them all
            // would leave them together.
            item.bounds.origin.x = 1700;
            break;
        }
    }

    EXPECT_FALSE(apply(std::move(spread)));

    EXPECT_THAT(runLines, Contains("ERROR applySavedLayout: skipping (windowID change); menu bar items span multiple "
                                   "displays (relocation in progress)"));
}

TEST_F(SavedLayoutApplyTest, TheDivergenceTestSpeaksOnlyForTheItemsTheSavedOrderArranges) {
    // One reading serves all cases, since a case changes the saved order or the manager's state
    // and not the bar.
    const SavedLayoutApplyRequest bar = request();
    const std::string hiddenItem = savedAt("hidden", 0);
    const MenuBarItem& shown = *std::ranges::find(bar.items, hiddenItem,
                                                  [](const MenuBarItem& item) { return item.tag.tagIdentifier(); });
    struct Case {
        std::string what;
        std::string savedAsVisible;
        std::function<void()> arrange;
        bool diverges;
        std::function<void()> undo = [] {};
    };
    // An item in the wrong section counts as a divergence unless something accounts for its place:
    // an ejection past the notch, a temporary show or a trigger. The ejection excuses it only
    // while overflow handling is on and the application state can be reached. A trigger's hold
    // covers other instances of the item, so the suffix ":2" does not matter.
    const std::vector<Case> cases = {
        {"a hidden item saved as visible", hiddenItem, [] {}, true},
        {"the same item ejected past the notch", hiddenItem,
         [&] { manager.notchOverflowEjections().recordEjection(hiddenItem); }, false,
         [&] { manager.notchOverflowEjections().clear(); }},
        {"an ejected item with notch handling off", hiddenItem,
         [&] {
             // The ejection is recorded just as in the case before, so the changed result is down
             // to the setting.
             manager.notchOverflowEjections().recordEjection(hiddenItem);
             managers->settings().advanced().enableMenuBarItemOverflow.set(false);
         },
         true,
         [&] {
             manager.notchOverflowEjections().clear();
             managers->settings().advanced().enableMenuBarItemOverflow.set(true);
         }},
        {"an ejected item without the application state", hiddenItem,
         [&] {
             manager.notchOverflowEjections().recordEjection(hiddenItem);
             // Without collaborators the manager cannot consult the application's settings, and
             // the recorded ejection excuses nothing.
             manager.useCollaborators(nullptr);
         },
         true,
         [&] {
             manager.notchOverflowEjections().clear();
             // Later cases need the settings again, so the same shared collaborators are handed
             // back.
             manager.useCollaborators(managers->sharedCollaborators());
         }},
        {"the item shown for a while", hiddenItem,
         [&] {
             manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
                 shown, *bar.displayID, MoveDestination::rightOfItem(shown), std::nullopt, MenuBarSectionName::hidden));
         },
         false, [&] { manager.temporaryShows().forgetShownItems(); }},
        {"the item held by a trigger naming another instance of it", hiddenItem,
         [&] { manager.updateTriggerControlledItems({hiddenItem + ":2"}); }, false,
         [&] { manager.updateTriggerControlledItems({}); }},
        {"a trigger holding some other item", hiddenItem,
         [&] { manager.updateTriggerControlledItems({"com.example.other:Other"}); }, true,
         [&] { manager.updateTriggerControlledItems({}); }},
        {"Control Center's own icon, fixed in place, saved as hidden", "", [&] {
             // The icon stands in the visible part and cannot be moved, so a saved place elsewhere
             // could never be reached and must not count as a divergence.
             manager.layoutStore().savedSectionOrder().modify([](SectionOrder& order) {
                 order["hidden"].push_back(MenuBarItemTag::bentoBox().tagIdentifier());
             });
         },
         false},
    };
    const SectionOrder saved = manager.layoutStore().savedSectionOrder().get();
    for (const Case& c : cases) {
        if (!c.savedAsVisible.empty()) {
            manager.layoutStore().savedSectionOrder().modify([&](SectionOrder& order) {
                // Taken out of one list and added to the other, so the item is not saved in two
                // sections at once.
                std::erase(order["hidden"], c.savedAsVisible);
                order["visible"].push_back(c.savedAsVisible);
            });
        }
        c.arrange();

        // Asks the divergence test itself, so no cooldown, stamp or lease has a part in the answer
        // and one call is enough.
        EXPECT_EQ(manager.savedLayoutApplier().savedLayoutDiverges(bar.items, bar.controlItems), c.diverges) << c.what;

        c.undo();
        manager.layoutStore().savedSectionOrder().set(saved);
    }
}

}  // namespace
}  // namespace vell::test
