#include "Platform/Concurrency/Sleep.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/MenuOpenCheck.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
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

// The layout of the tests: one item of the application in the hidden section, filed under a namespace that the
// alias table leaves alone.
const ProfileLayoutSpec kEntryLayout{.pinnedHidden = {"com.example.app"},
                                     .sectionOrder = {{"hidden", {"com.example.app:a"}}},
                                     .itemSectionMap = {{"com.example.app:a", "hidden"}},
                                     .itemOrder = {{"hidden", {"com.example.app:a"}}}};

// How one run of the apply ended, as the manager's state and the store show it.
struct EntryOutcome {
    bool armed = false;
    bool finishedWithItems = false;
    bool orderWritten = false;
    bool recache = false;

    bool operator==(const EntryOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const EntryOutcome& outcome) {
    return stream << "{armed=" << outcome.armed << " finishedWithItems=" << outcome.finishedWithItems
                  << " orderWritten=" << outcome.orderWritten << " recache=" << outcome.recache << "}";
}

// The default MacBook's bar with two items of one application, and a profile layout applied to it.
class ProfileApplyEntryTest : public DividersOnBarTest {
protected:
    ProfileApplyEntryTest() : ProfileApplyEntryTest(nullptr) {}
    explicit ProfileApplyEntryTest(ItemManagerMaker makeManager) : DividersOnBarTest(std::move(makeManager)) {
        addItem(owner, "a", 0.8);
        addItem(owner, "b", 0.6);
        settle();
        answerEveryItem();
        // The Mac has been up a while: the person's last input lies well before the apply.
        time.advance(1s);
        logLines.sinceLastLook();
    }

    struct Run {
        ApplySource source = ApplySource::profile;
        bool isAutomatic = false;
        std::function<bool()> isStillCurrent;
        ProfileLayoutSpec layout = kEntryLayout;
    };
    // Runs the apply to its end in virtual time, then looks 0.3 s on for the recache a stop may leave.
    EntryOutcome apply(Run run) {
        const std::int64_t tokenBefore = manager.profileApplyState().profileApplyToken();
        ContinuousInstant endedAt = ContinuousClock::now();
        const ProfileApplyState& state = manager.profileApplyState();
        const Subscription ending = state.itemOrderRestoreStart().observe([&] {
            if (!state.isRestoringItemOrder()) endedAt = ContinuousClock::now();
        });
        auto handle = startTask(loop, manager.applyProfileLayout(run.layout, run.source, run.isAutomatic, true, false,
                                                                 run.isStillCurrent));
        advanceAwaitingItemService(time, loop, reader.itemService(), 5s, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
        EXPECT_FALSE(state.isRestoringItemOrder()) << "every way out clears it, with its time stamp";
        EXPECT_FALSE(state.isApplyingProfileLayout());
        EntryOutcome outcome{.armed = state.profileApplyToken() == tokenBefore + 1,
                             .finishedWithItems = !state.profileSortedItemIdentifiers().empty(),
                             .orderWritten = defaults.value("MenuBarItemManager.savedSectionOrder").has_value()};
        runLines = logLines.sinceLastLook();
        // The run ended when its restoring flag went down, which may lie a step of the loop above behind.
        time.advance(std::max(Duration::zero(), endedAt + 299ms - ContinuousClock::now()));
        settle();
        EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("cacheItemsRegardless: entering"))));
        time.advance(1ms);
        settle();
        outcome.recache = ::testing::Matches(Contains(HasSubstr("cacheItemsRegardless: entering")))(
            logLines.sinceLastLook());
        return outcome;
    }

    // Clicks the first item on the display that has a menu, with the hidden section shown and published: the menu
    // check looks at the processes of the cached items.
    void openAnItemMenu() {
        // Shown in the bar itself, not in the panel: a published cache of the whole bar, as a run's recache leaves
        // it, is wider than the room right of the notch.
        manager.itemCache.set({});
        managers->menuBarManager()->section(MenuBarSectionName::hidden)->show(false);
        settle();
        finish(manager.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true}));
        settle();
        for (const sim::StatusItem& item : world.statusItems()) {
            const Rect frame = frameOf(item.id);
            if (item.menu.empty() || item.owner == vellPid() || frame.minX() < 0 ||
                world.process(item.owner)->bundleIdentifier.starts_with("com.apple.")) {
                continue;
            }
            click({frame.midX(), frame.midY()});
            settle();
            return;
        }
        ADD_FAILURE() << "no item with a menu on the display";
    }

    const sim::Pid owner = launch("com.example.app");
    std::vector<std::string> runLines;
};

TEST_F(ProfileApplyEntryTest, EachGateAndStopEndsTheRunWithItsOwnFinishingOperation) {
    const auto pauseBreaker = [&] {
        manager.recordBulkApplyOutcome(1, true);
        manager.recordBulkApplyOutcome(1, true);
    };
    struct Case {
        std::string name;
        std::function<void()> arrange;
        Run run;
        std::optional<std::string> line;
        EntryOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"an automatic apply with automatic arrangement off",
         [&] { defaults.set("automaticArrangementEnabled", false); }, {.isAutomatic = true},
         "INFO Profile layout: skipping automatic apply; automaticArrangementEnabled is false (manual arrangement "
         "only)",
         {}},
        {"automatic arrangement stored as text counts as on",
         [&] { defaults.set("automaticArrangementEnabled", "false"); }, {.isAutomatic = true}, std::nullopt,
         {.armed = true, .finishedWithItems = true, .recache = true}},
        {"an explicit apply never asks the arrangement switch",
         [&] { defaults.set("automaticArrangementEnabled", false); }, {}, std::nullopt,
         {.armed = true, .finishedWithItems = true, .recache = true}},
        {"an automatic apply while the breaker pauses moves", pauseBreaker, {.isAutomatic = true},
         "ERROR Profile layout: skipping, automatic moves are paused (trips=0 open=false openFor=0.0 seconds "
         "window=0 cooldown=60.0 seconds unfinishedBulkApplies=2)",
         {}},
        {"an explicit apply while the breaker pauses moves", pauseBreaker, {}, std::nullopt,
         {.armed = true, .finishedWithItems = true, .recache = true}},
        {"an automatic apply while input stays active", [&] { world.hold(EventFlags::shift); }, {.isAutomatic = true},
         "INFO Profile layout: deferring automatic apply because user input stayed active", {}},
        {"an explicit apply waits for no lull", [&] { world.hold(EventFlags::shift); }, {}, std::nullopt,
         {.armed = true, .finishedWithItems = true, .recache = true}},
        {"a caller that no longer wants the apply", [] {}, {.isStillCurrent = [] { return false; }},
         "INFO applyProfileLayout: skipping automatic apply superseded during its idle wait", {}},
        {"a layout without item order", [] {}, {.layout = {.pinnedHidden = {"com.example.app"}}},
         "DEBUG applyProfileLayout: no item order, skipping", {.armed = true, .orderWritten = true}},
        {"the saved order's source arms nothing", [] {}, {.source = ApplySource::savedOrder}, std::nullopt,
         {.recache = true}},
        {"most items without a known owner",
         [&] {
             for (const auto& item : world.statusItems()) answer(item.window, std::nullopt);
         },
         {}, " items have unresolved sourcePIDs (XPC resolution likely failed)",
         {.armed = true, .finishedWithItems = true}},
        // A run past the gates goes on to plan and move; however it ends, a recache follows.
        {"a run that passes every gate", [] {}, {}, std::nullopt,
         {.armed = true, .finishedWithItems = true, .recache = true}},
        // Last: the menu stays open.
        {"an open item menu", [&] { openAnItemMenu(); }, {},
         "INFO applyProfileLayout: skipping, a menu bar item menu is open", {.armed = true, .finishedWithItems = true}},
    };
    for (const Case& c : cases) {
        defaults.remove("automaticArrangementEnabled");
        c.arrange();
        // After the arrangement: a cache pass it runs saves the bar's order.
        defaults.remove("MenuBarItemManager.savedSectionOrder");
        manager.profileApplyState().recordProfileSortedItems(ApplySource::profile, {});
        logLines.sinceLastLook();

        EXPECT_EQ(apply(c.run), c.outcome) << c.name;

        if (c.line) {
            EXPECT_THAT(runLines, Contains(HasSubstr(*c.line))) << c.name;
        }
        world.releaseEverything();
        answerEveryItem();
        // A run that got past the gates planned the notch's room; the next case's section show reads it.
        manager.notchOverflowEjections().clear();
        // A finished batch ends the breaker's streak, and its pause runs out.
        manager.recordBulkApplyOutcome(0, true);
        time.advance(61s);
        settle();
    }
}

// The plan's ejections past the notch replace those recorded before, none included (on this bar every item the
// layout does not name goes hidden); with notch handling off there is no plan, and none stay either.
TEST_F(ProfileApplyEntryTest, ThePlanReplacesTheEarlierNotchEjections) {
    NotchOverflowEjections& ejections = manager.notchOverflowEjections();
    for (const bool isHandled : {true, false}) {
        managers->settings().advanced().enableMenuBarItemOverflow.set(isHandled);
        ejections.recordEjection("com.example.app:a");

        apply({});

        EXPECT_THAT(ejections.identifiers().get(), IsEmpty()) << isHandled;
        EXPECT_EQ(::testing::Matches(Contains(HasSubstr("Notch overflow budget: ")))(runLines), isHandled);
        time.advance(61s);
        settle();
    }
}

TEST_F(ProfileApplyEntryTest, TheArmedLayoutIsTheCanonicalOne) {
    ProfileLayoutSpec aliased = kEntryLayout;
    const std::string alias = MenuBarItemTag::namespaceAliases().begin()->first;
    const std::string canonical = MenuBarItemTag::namespaceAliases().begin()->second;
    aliased.itemOrder = {{"visible", {alias + ":Item"}}};
    aliased.sectionOrder = {{"visible", {alias + ":Item"}}};
    aliased.itemSectionMap = {{alias + ":Item", "visible"}};

    apply({.layout = aliased});

    const ProfileApplyState& state = manager.profileApplyState();
    ASSERT_TRUE(state.priorProfileApplySnapshot() || state.activeProfileLayout());
    const auto& armed = state.activeProfileLayout();
    ASSERT_TRUE(armed);
    EXPECT_EQ(armed->itemOrder.at("visible"), std::vector<std::string>{canonical + ":Item"});
    EXPECT_EQ(armed->sectionOrder.at("visible"), std::vector<std::string>{canonical + ":Item"});
    EXPECT_EQ(armed->itemSectionMap.count(canonical + ":Item"), 1u);
    EXPECT_EQ(state.activeProfileItemIdentifiers(), std::set<std::string>{canonical + ":Item"});
}

// A caller holding a re-sort lease loses it to an explicit apply at one of the run's suspensions.
class ProfileApplySupersessionTest : public ProfileApplyEntryTest {
protected:
    std::function<bool()> leaseCheck() {
        const auto lease = manager.acquireLayoutBatchLease(LayoutBatchKind::profileResort);
        EXPECT_TRUE(lease);
        return [this, lease] { return manager.isLayoutBatchLeaseCurrent(lease->generation, lease->kind); };
    }
    void replaceLease() { static_cast<void>(manager.acquireLayoutBatchLease(LayoutBatchKind::explicitProfile)); }
};

TEST_F(ProfileApplySupersessionTest, ALeaseReplacedDuringTheIdleWaitArmsNothing) {
    world.hold(EventFlags::shift);
    auto check = leaseCheck();
    auto handle = startTask(loop, manager.applyProfileLayout(kEntryLayout, ApplySource::profile, true, true, false,
                                                             std::move(check)));
    time.advance(100ms);
    replaceLease();
    world.releaseEverything();
    advanceAwaitingItemService(time, loop, reader.itemService(), 3s, [&] { return handle.isFinished(); });

    ASSERT_TRUE(handle.isFinished());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("INFO applyProfileLayout: skipping automatic apply superseded during its idle wait"));
    EXPECT_EQ(manager.profileApplyState().profileApplyToken(), 0);
    EXPECT_FALSE(manager.profileApplyState().activeProfileLayout());
}

TEST_F(ProfileApplySupersessionTest, ALeaseReplacedDuringDiscoveryOrTheMenuCheckKeepsTheProfileArmed) {
    struct Case {
        std::string name;
        std::function<Subscription()> replaceAtStage;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"discovery", [&] { return manager.profileApplyState().itemOrderRestoreStart().observe([&] {
             if (manager.profileApplyState().isRestoringItemOrder()) replaceLease();
         }); },
         "INFO applyProfileLayout: abandoning automatic apply superseded during item discovery"},
        {"the menu check", [&] { return manager.menuOpenCheck().observeProbeStart([&] { replaceLease(); }); },
         "INFO applyProfileLayout: abandoning automatic apply superseded during its menu check"},
    };
    for (const Case& c : cases) {
        manager.layoutBatches().revokeLease(LayoutBatchKind::explicitProfile);
        manager.profileApplyState().forgetProfileLayout();
        time.advance(1s);  // the menu check's last answer goes stale
        settle();
        // The refresh after the case before reads the bar and may store its order; this run must not.
        defaults.remove("MenuBarItemManager.savedSectionOrder");
        const std::int64_t token = manager.profileApplyState().profileApplyToken();
        auto check = leaseCheck();
        const Subscription replacing = c.replaceAtStage();

        const EntryOutcome outcome = apply({.isAutomatic = true, .isStillCurrent = check});

        EXPECT_EQ(outcome, (EntryOutcome{.armed = true, .finishedWithItems = true, .recache = true})) << c.name;
        EXPECT_THAT(runLines, Contains(c.line)) << c.name;
        EXPECT_EQ(manager.profileApplyState().profileApplyToken(), token + 1) << c.name;
        EXPECT_EQ(manager.profileApplyState().activeProfileLayout(), kEntryLayout) << c.name << ": no rollback";
    }
}

// An item manager whose moves, while `holdsMoves`, wait a second and then have moved nothing; otherwise they end at
// once, having moved nothing either. It counts them.
class StandInMovesManager final : public MenuBarItemManager {
public:
    using MenuBarItemManager::MenuBarItemManager;

    Task<void> move(MenuBarItem, MoveDestination, std::optional<DisplayID>, bool, MoveOptions) override {
        ++moves;
        return holdsMoves ? aSecond() : atOnce();
    }

    bool holdsMoves = false;
    int moves = 0;

private:
    static Task<void> aSecond() { co_await sleep(1s); }
    static Task<void> atOnce() { co_return; }
};

// Where the apply waits when its manager goes: in a move the stand-in holds, or in the pause after one that ended.
enum class ApplyWait { inAMove, inThePauseAfterAMove };

class ProfileApplyOwnerGoneTest : public ProfileApplyEntryTest, public ::testing::WithParamInterface<ApplyWait> {
protected:
    ProfileApplyOwnerGoneTest()
        : ProfileApplyEntryTest([](MenuBarItemManager::Dependencies dependencies) {
              return std::make_unique<StandInMovesManager>(std::move(dependencies));
          }) {
        // Shown, so that the hidden divider stands on the display and the item goes left of it.
        managers->menuBarManager()->section(MenuBarSectionName::hidden)->show(false);
        settle();
        logLines.sinceLastLook();
    }

    StandInMovesManager& standIn = static_cast<StandInMovesManager&>(manager);
};

// The manager goes while its apply waits, on a task of the caller's that outlives it: the wait ends, and nothing of
// the apply runs on.
TEST_P(ProfileApplyOwnerGoneTest, AnApplyWhoseManagerGoesWhileItWaitsTouchesNothing) {
    standIn.holdsMoves = GetParam() == ApplyWait::inAMove;
    auto handle = startTask(loop, manager.applyProfileLayout(kEntryLayout, ApplySource::profile, false, true, false,
                                                             nullptr));
    ASSERT_TRUE(runUntil(loop, [&] { return standIn.moves > 0; }));
    logLines.sinceLastLook();

    managers.reset();
    time.advance(2s);

    EXPECT_TRUE(handle.isFinished());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Waits, ProfileApplyOwnerGoneTest,
                         ::testing::Values(ApplyWait::inAMove, ApplyWait::inThePauseAfterAMove),
                         [](const ::testing::TestParamInfo<ApplyWait>& info) {
                             return info.param == ApplyWait::inAMove ? "InAMove" : "InThePauseAfterAMove";
                         });

}  // namespace
}  // namespace vell::test
