/*
 * Runs the notch-overflow rebalance on a simulated bar with a notch and checks which items it
 * sends left of the hidden divider. A pass goes through its gates, works out the leftmost visible
 * items that do not fit, then ejects them one by one, recording those that landed. The tests share
 * three pieces of state with the manager: the recorded ejections, the time of the last decision,
 * which holds back another one for three seconds, and the move-failure ledger. Time is simulated,
 * so a test that needs a second decision has to advance the clock.
 */
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "Vell/ItemManager/NotchOverflow/NotchOverflowRebalancer.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "tests/Vell/ItemManager/RelocationBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// The 14-inch MacBook's bar with far more items right of the hidden divider than fit beside its notch: from the
// right, the application's icon, "visible", then "v01" to "v24".
class NotchOverflowTest : public RelocationBarTest {
protected:
    static constexpr int kCrowd = 24;

    NotchOverflowTest() {
        add(std::string(kOwnIcon), 1);
        // A larger position stands further left: "v01" gets 10.3 and "v24" 17.2, so "v24" is the
        // leftmost visible item and the first candidate.
        for (int index = 1; index <= kCrowd; ++index) add(crowdName(index), 10 + 0.3 * index);
        // Drops the lines logged while the bar was filled, so that a test's first look starts with
        // its own.
        logLines.sinceLastLook();
    }

    // The leading zero gives the names below 10 the same length as the others.
    static std::string crowdName(int index) { return (index < 10 ? "v0" : "v") + std::to_string(index); }
    // Without arguments it uses a fresh reading and the current dividers. A test passes its own to
    // make the pass see something other than the bar.
    MoveResult rebalance(std::function<bool()> isStillCurrent = nullptr,
                         std::optional<ControlItemPair> pair = std::nullopt,
                         std::optional<std::vector<MenuBarItem>> items = std::nullopt) {
        auto handle = startTask(loop, manager.rebalanceNotchOverflow(items ? *items : reading(),
                                                                     pair ? *pair : dividers(),
                                                                     std::move(isStillCurrent)));
        // The rebalance is a task that waits on the simulated clock and the item service, so time
        // has to be moved on for it to finish, here by 60 s at most.
        advanceAwaitingItemService(time, loop, reader.itemService(), 60s, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
        // The result is read only from a finished task; a hanging one has already failed the check
        // above and yields noMove.
        return handle.isFinished() ? handle.result() : MoveResult::noMove;
    }
    // The names right of the hidden divider, left to right, and those just left of it, in the order they stand.
    std::vector<std::string> visibleNames() const {
        const auto names = order();
        const auto divider = std::ranges::find(names, kHiddenDivider);
        // The divider must be in the order, since stepping past the end iterator is undefined.
        return {std::next(divider), names.end()};
    }
    std::vector<std::string> namesJustLeftOfHiddenDivider(std::size_t count) const {
        const auto names = order();
        const auto divider = std::ranges::find(names, kHiddenDivider);
        // The bar must hold at least this many names left of the divider.
        return {divider - static_cast<std::ptrdiff_t>(count), divider};
    }
    const std::set<std::string>& recordedEjections() { return manager.notchOverflowEjections().identifiers().get(); }
    // Needs the built-in display attached and its notch found, because the optional is
    // dereferenced unchecked.
    double notchMaxX() { return ScreenGeometry::frameOfNotch(screenOf(builtIn))->maxX(); }
    void expectUntouched(const std::vector<std::string>& before, const std::string& what) {
        EXPECT_EQ(order(), before) << what;
        EXPECT_THAT(recordedEjections(), IsEmpty()) << what;
    }

    static constexpr std::string_view kOwnIcon = "Vell.ControlItem.Visible";
};

TEST_F(NotchOverflowTest, EjectsTheLeftmostVisibleItemsUntilWhatStaysFitsRightOfTheNotch) {
    const std::vector<std::string> visibleBefore = visibleNames();

    EXPECT_EQ(rebalance(), MoveResult::moved);

    // Everything right of the hidden divider now stands right of the notch, and only what had to went.
    const std::vector<std::string> staying = visibleNames();
    // Strictly fewer also means that at least one name was ejected, which the use of
    // ejected.back() below relies on.
    ASSERT_LT(staying.size(), visibleBefore.size());
    for (const std::string& name : staying) {
        EXPECT_GE(frameOf(items.at(name)).minX(), notchMaxX()) << name;
    }
    // What stays is the right end of the old list, so the front part is what went. If 20 of the 26
    // names stayed, this would be the first six, "v24" to "v19".
    const std::vector<std::string> ejected(visibleBefore.begin(),
                                           visibleBefore.end() - static_cast<std::ptrdiff_t>(staying.size()));
    EXPECT_THAT(namesJustLeftOfHiddenDivider(ejected.size()), ElementsAreArray(ejected)) << "in their order";
    std::set<std::string> ejectedIdentifiers;
    for (const std::string& name : ejected) ejectedIdentifiers.insert(identifier(name));
    EXPECT_EQ(recordedEjections(), ejectedIdentifiers);
    double stayingWidth = 0;
    for (const std::string& name : staying) stayingWidth += frameOf(items.at(name)).width();
    // The same 24 points right of the notch that the budget leaves free. No Control Center icon
    // and no fixed item takes room on this bar, so it reaches to the screen's edge.
    const double room = screenOf(builtIn).frame.maxX() - (notchMaxX() + 24);
    // ejected.back() is the rightmost ejected item and so the next to stay. Adding its width must
    // overshoot the room, or one item too many was ejected.
    EXPECT_GT(stayingWidth + frameOf(items.at(ejected.back())).width(), room) << "the last one out would not fit";
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(AllOf(StartsWith("INFO Notch overflow rebalance: ejecting " + std::to_string(ejected.size()) +
                                          " item(s) to hidden; screen.maxX=1512.0 notch=["),
                               HasSubstr(" unmanagedCount=0 unmanagedFootprint=0.0 unmanagedBreakdown=[]"))));
    EXPECT_TRUE(manager.notchOverflow().lastNotchRebalanceTimestamp());
}

// Each row sets up one reason to stand still, runs a pass and takes the reason away again, so that
// the next row is stopped by its own. The last three rows have no undo and build on each other:
// the plain display attached in the first is the one made active in the second, and the one that
// remains when the built-in display is detached in the third. Their order therefore matters.
TEST_F(NotchOverflowTest, EveryGateStopsTheRebalanceBeforeItMovesAnything) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // The starts of the log lines expected. Their number is compared too, so an empty list
        // means a silent exit.
        std::vector<std::string> lines;
        ControlItemPair::Resolution resolution = ControlItemPair::Resolution::identity;
        // Called after arrange, so that a row can alter the reading of the bar it has just set up.
        std::function<std::vector<MenuBarItem>()> items = nullptr;
        std::function<void()> undo = nullptr;
        // Without the notched display there is no bar of it to compare.
        bool keepsTheNotchedDisplay = true;
    };
    const std::vector<Case> cases = {
        {"no application state", [&] { manager.useCollaborators(nullptr); }, {}, ControlItemPair::Resolution::identity,
         nullptr, [&] { manager.useCollaborators(managers->sharedCollaborators()); }},
        {"the setting is off", [&] { managers->settings().advanced().enableMenuBarItemOverflow.set(false); }, {},
         ControlItemPair::Resolution::identity, nullptr,
         [&] { managers->settings().advanced().enableMenuBarItemOverflow.set(true); }},
        {"a provisional pair", [] {},
         {"DEBUG Notch overflow rebalance: skipping for provisional AX-frame correlation"},
         ControlItemPair::Resolution::axFrameCorrelation},
        {"a profile layout being applied",
         [&] { manager.profileApplyState().armProfileApplyState(ApplySource::profile, {}); }, {},
         ControlItemPair::Resolution::identity, nullptr, [&] {
             // The token is fetched when the undo runs, so it is that of the apply armed by this
             // row.
             manager.profileApplyState().rollbackAbortedProfileApply(manager.profileApplyState().profileApplyToken());
         }},
        {"an item order being restored", [&] { manager.profileApplyState().beginRestoringItemOrder(); }, {},
         ControlItemPair::Resolution::identity, nullptr, [&] { manager.profileApplyState().endRestoringItemOrder(); }},
        {"start-up settling", [&] { settlingStandIn = true; }, {}, ControlItemPair::Resolution::identity, nullptr,
         [&] { settlingStandIn.reset(); }},
        {"a bulk apply", [&] { manager.profileApplyState().beginBulkApply(); }, {},
         ControlItemPair::Resolution::identity, nullptr,
         [&] { manager.profileApplyState().clearBulkApplyInProgress(); }},
        {"a temporary show",
         [&] {
             // The show is recorded without moving the item; the record by itself has to stop the
             // pass.
             manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
                 item("hidden"), builtIn, MoveDestination::rightOfItem(item("visible")), std::nullopt,
                 MenuBarSectionName::hidden));
         },
         {}, ControlItemPair::Resolution::identity, nullptr,
         [&] { manager.temporaryShows().forgetShownItems(); }},
        {"the circuit breaker",
         [&] {
             // Six outcomes of 1 in a row are enough to pause automatic moves, and the outcome of
             // 0 in the undo ends the pause.
             for (int bulkApply = 0; bulkApply < 6; ++bulkApply) {
                 manager.moves().circuitBreaker().recordBulkApplyOutcome(1);
             }
         },
         {"DEBUG Notch overflow rebalance: skipping, automatic moves are paused ("},
         ControlItemPair::Resolution::identity, nullptr,
         [&] { manager.moves().circuitBreaker().recordBulkApplyOutcome(0); }},
        {"items right of the hidden divider on two displays",
         [&] { world.attachDisplay(plainDisplay()); }, {}, ControlItemPair::Resolution::identity,
         [&] {
             std::vector<MenuBarItem> read = reading();
             // Past the built-in display's 1512 points, so this item lies on the second display
             // while the others stay on the first. The change is made in the reading, not in the
             // bar.
             read.back().bounds.origin.x = 1700;
             return read;
         }},
        {"the active menu bar on a display that is not the main one",
         [&] { world.setActiveMenuBarDisplay(world.displays().back().id); }, {}, ControlItemPair::Resolution::identity,
         nullptr, nullptr, false},
        {"a main display without a notch", [&] { world.detachDisplay(builtIn); }, {},
         ControlItemPair::Resolution::identity, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> before = order();
        c.arrange();
        // Looked at after arrange, so that lines logged by the set-up are not counted.
        logLines.sinceLastLook();

        EXPECT_EQ(rebalance(nullptr, dividers(c.resolution), c.items ? std::optional(c.items()) : std::nullopt),
                  MoveResult::noMove)
            << c.what;

        if (c.keepsTheNotchedDisplay) expectUntouched(before, c.what);
        EXPECT_THAT(recordedEjections(), IsEmpty()) << c.what;
        const auto lines = logLines.sinceLastLook();
        EXPECT_EQ(lines.size(), c.lines.size()) << c.what;
        for (const std::string& line : c.lines) EXPECT_THAT(lines, Contains(StartsWith(line))) << c.what;
        // A pass stopped at a gate must not count as a decision. If it did, the three-second limit
        // would stop the rows that follow and hide whether their own gate works.
        EXPECT_FALSE(manager.notchOverflow().lastNotchRebalanceTimestamp()) << c.what;
        if (c.undo) c.undo();
    }
}

TEST_F(NotchOverflowTest, DecidesAtMostOnceInThreeSecondsOnTheContinuousClock) {
    // A decision that moves nothing: the active profile takes the work.
    manager.rearmActiveProfileLayout({});
    EXPECT_EQ(rebalance(), MoveResult::noMove);
    // With the profile layout cancelled, the time limit is what can still hold back the next pass.
    manager.cancelProfileLayoutApply();
    const auto decided = manager.notchOverflow().lastNotchRebalanceTimestamp();
    // Asserted, because the value is dereferenced below.
    ASSERT_TRUE(decided);
    const std::vector<std::string> before = order();
    logLines.sinceLastLook();

    // Counted from the stamp and not from now, since the first pass may itself have used up
    // simulated time.
    time.advance(*decided + 2900ms - ContinuousClock::now());
    EXPECT_EQ(rebalance(), MoveResult::noMove);
    expectUntouched(before, "2.9 s after the last decision");
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());

    // Exactly three seconds: the limit is no longer in force at the boundary itself.
    time.advance(*decided + 3s - ContinuousClock::now());
    EXPECT_EQ(rebalance(), MoveResult::moved) << "3 s after the last decision";
}

TEST_F(NotchOverflowTest, WhenEverythingFitsNothingHappensAndNothingIsSaid) {
    std::vector<MenuBarItem> fewer;
    for (const MenuBarItem& item : reading()) {
        // This also drops "visible", which starts with the same letter. The application's icon,
        // with its capital V, and the dividers stay in the reading.
        if (!item.tag.title.starts_with("v")) fewer.push_back(item);
    }
    const std::vector<std::string> before = order();

    // The bar is still crowded; the pass decides from the reading it is given.
    EXPECT_EQ(rebalance(nullptr, std::nullopt, fewer), MoveResult::noMove);

    expectUntouched(before, "everything fits");
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
    // Finding that everything fits is no decision, so an overflow right afterwards would not have
    // to wait.
    EXPECT_FALSE(manager.notchOverflow().lastNotchRebalanceTimestamp());
}

TEST_F(NotchOverflowTest, AnActiveProfileLayoutTakesTheWorkThroughAResort) {
    manager.rearmActiveProfileLayout({});
    // Read after the profile layout is armed, so that an increase must come from the rebalance.
    const std::uint64_t generation = manager.layoutBatches().generation();
    const std::vector<std::string> before = order();

    EXPECT_EQ(rebalance(), MoveResult::noMove);

    EXPECT_GT(manager.layoutBatches().generation(), generation) << "a re-sort was scheduled under its lease";
    expectUntouched(before, "deferred");
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(AllOf(StartsWith("INFO Notch overflow rebalance: deferring "),
                                      HasSubstr(" item(s) to the profile apply"))));
    // Handing the work on counts as a decision and starts the three seconds.
    EXPECT_TRUE(manager.notchOverflow().lastNotchRebalanceTimestamp());
}

TEST_F(NotchOverflowTest, StandsDownOnEveryPassWhileEachCandidateWasEjectedOnceAndActsForANewOne) {
    std::set<std::string> everyone;
    for (int index = 1; index <= kCrowd; ++index) everyone.insert(identifier(crowdName(index)));
    for (const std::string& ejected : everyone) manager.notchOverflowEjections().recordEjection(ejected);
    const std::vector<std::string> before = order();
    // The second pass follows at once and logs the same line again, because standing down leaves
    // no time stamp.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(rebalance(), MoveResult::noMove);
        EXPECT_EQ(order(), before);
        EXPECT_THAT(logLines.sinceLastLook(),
                    Contains(AllOf(StartsWith("DEBUG Notch overflow rebalance: standing down; all "),
                                   HasSubstr(" candidate(s) were already ejected once"))));
        EXPECT_FALSE(manager.notchOverflow().lastNotchRebalanceTimestamp());
    }

    everyone.erase(identifier(crowdName(kCrowd)));
    // Takes "v24" out of the record, which makes it a candidate not yet ejected. That one is
    // enough to set the pass going, and "v23", still on record, goes with it.
    manager.notchOverflowEjections().keepOnly(everyone);
    EXPECT_EQ(rebalance(), MoveResult::moved);
    for (const int index : {kCrowd, kCrowd - 1}) {
        EXPECT_THAT(visibleNames(), Not(Contains(crowdName(index)))) << "the old candidates go too";
    }
}

TEST_F(NotchOverflowTest, AStaleReadingStopsTheFirstMoveAndAForeignMoveStopsTheNext) {
    const std::vector<std::string> before = order();
    // The gate is asked before the first move, so nothing has happened yet and the result is
    // noMove, not interrupted.
    EXPECT_EQ(rebalance([] { return false; }), MoveResult::noMove);
    expectUntouched(before, "stale before the first move");
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(StartsWith("DEBUG Stopping stale notch-overflow rebalance before moving <com.example.app:" +
                                    crowdName(kCrowd))));

    // Another move lands just after the first ejection: the batch's next begin check finds the move stamp changed.
    time.advance(3s);
    bool movedByAnother = false;
    // An ejection is recorded after its move, so this observer runs between the first move and the
    // second. The subscription has to live until the pass has ended.
    const Subscription foreignMove = manager.notchOverflowEjections().identifiers().observe([&] {
        // Acts on the first notification alone; exchange returns the old value, which is true from
        // the second one on.
        if (std::exchange(movedByAnother, true)) return;
        // One millisecond ahead of the clock, so that the stamp differs from the one the batch's
        // own move has just left.
        manager.moves().setLastMoveForTesting(ContinuousClock::now() + 1ms);
    });
    // One item had already gone, hence interrupted. That ejection stays in place and on record,
    // while "v23" does not move.
    EXPECT_EQ(rebalance(), MoveResult::interrupted);
    EXPECT_EQ(recordedEjections(), std::set<std::string>{identifier(crowdName(kCrowd))});
    EXPECT_EQ(namesJustLeftOfHiddenDivider(1).front(), crowdName(kCrowd));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(StartsWith("DEBUG Stopping stale notch-overflow rebalance before moving <com.example.app:" +
                                    crowdName(kCrowd - 1))));
}

TEST_F(NotchOverflowTest, ACandidateBackingOffStaysAndTheOthersGo) {
    // "v24" would be the first to go, so the pass meets the back-off before it moves anything.
    manager.moves().failureLedger().recordFailure(item(crowdName(kCrowd)), true, ContinuousClock::now());

    // Skipping a candidate does not lower the result: the others went, so it is still moved,
    // unlike after a failed ejection.
    EXPECT_EQ(rebalance(), MoveResult::moved);

    EXPECT_EQ(visibleNames().front(), crowdName(kCrowd)) << "left where it was";
    EXPECT_FALSE(recordedEjections().contains(identifier(crowdName(kCrowd))));
    EXPECT_TRUE(recordedEjections().contains(identifier(crowdName(kCrowd - 1))));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG Notch overflow rebalance: " + identifier(crowdName(kCrowd)) +
                         " under move-failure backoff, skipping"));
}

// A failed ejection goes into the failure ledger, but for the time-outs, which the move itself has counted: either
// way the back-off is one failure's, 30 s.
TEST_F(NotchOverflowTest, AFailedEjectionIsReportedAndTheBatchGoesOnButEndsInterrupted) {
    struct Case {
        sim::OwnerBehaviour behaviour;
        std::string error;
    };
    const std::vector<Case> cases = {
        {sim::OwnerBehaviour::refusesDrop, "EventError.dropReverted"},
        {sim::OwnerBehaviour::ignoresPress, "EventError.itemResponseTimeout"},
    };
    // Further left than "v24" at 17.2, so the stuck item, at 18.5 and then 19, is the first
    // candidate of its round.
    double position = 18;
    for (const Case& c : cases) {
        const std::string name = "stuck" + std::to_string(static_cast<int>(c.behaviour));
        // A namespace of its own gives the item an identifier, and with it a ledger entry,
        // separate from those of the crowd.
        namespaces.emplace(name, MenuBarItemTag::Namespace::string("com.example." + name));
        add(name, position += 0.5);
        world.setOwnerBehaviour(itemOwners.at(name), c.behaviour);
        // The first round's decision would otherwise hold back the second round.
        time.advance(3s);
        logLines.sinceLastLook();
        const std::string identifier = "com.example." + name + ":" + name;

        // One failure makes the whole batch interrupted, even though the items after it were
        // moved.
        EXPECT_EQ(rebalance(), MoveResult::interrupted) << name;

        EXPECT_EQ(visibleNames().front(), name);
        EXPECT_TRUE(manager.moves().failureLedger().isBackingOff(identifier, ContinuousClock::now())) << name;
        // Looked at from both sides of the 30 s: backing off now, and free again 31 s later.
        EXPECT_FALSE(manager.moves().failureLedger().isBackingOff(identifier, ContinuousClock::now() + 31s)) << name;
        EXPECT_FALSE(recordedEjections().empty()) << "the next went";
        EXPECT_THAT(logLines.sinceLastLook(),
                    Contains(AllOf(StartsWith("ERROR Notch overflow rebalance: failed to eject <" + identifier),
                                   HasSubstr(": " + c.error))))
            << name;
        EXPECT_THAT(reportLog.reports(), Contains(HasSubstr("notch overflow management"))) << name;
        // The owner answers normally again and the ledger is told of a response, since this item
        // stays in the visible section and the next round meets it again.
        world.setOwnerBehaviour(itemOwners.at(name), sim::OwnerBehaviour::normal);
        manager.moves().failureLedger().recordResponse(item(name));
    }
}

}  // namespace
}  // namespace vell::test
