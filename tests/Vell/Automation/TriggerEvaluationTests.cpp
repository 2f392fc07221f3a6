/*
 * Checks when the manager runs an evaluation pass and what a pass does to each trigger. Changes to
 * the item cache, the settings, the flags and the monitored state, and a poll, lead to passes that
 * the fixture records with their time and kind. An immediate pass applies a decision at once,
 * while a settling one leaves a pending task behind. Other tests fill the manager's bookkeeping by
 * hand, call evaluate directly and read back the statuses and the host's move events. Time is
 * virtual, so a delay passes just when a test advances it, and delays can be checked to the
 * millisecond.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "Platform/Concurrency/MainActor.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Automation/LetteredTrigger.h"
#include "tests/Vell/Automation/TriggerMoveHostDouble.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Status = MenuBarItemTriggerRuntimeStatus;

// A pass as the tests compare it: the time since the last restart of the clock, and whether
// decisions were applied at once or had to settle.
struct SeenPass {
    Duration at;
    bool immediate;
    bool operator==(const SeenPass&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. A pass at
// 300 ms reads "0.3s immediate" instead of a dump of bytes.
void PrintTo(const SeenPass& pass, std::ostream* out) {
    *out << std::chrono::duration<double>(pass.at).count() << "s" << (pass.immediate ? " immediate" : " settling");
}

class TriggerEvaluationTest : public sim::test::SimulatedMacTest {
protected:
    FreshStandardDefaults standardDefaults;
    CategoryLogLines logLines{"MenuBarItemTriggers"};
    std::unique_ptr<MenuBarItemTriggersManager> manager = std::make_unique<MenuBarItemTriggersManager>(
        SystemStateMonitor::Dependencies::of(platform), standardDefaults.defaults(), false);
    std::shared_ptr<TriggerMoveHostDouble> host = std::make_shared<TriggerMoveHostDouble>();
    ContinuousInstant start = ContinuousClock::now();
    std::vector<SeenPass> passes;
    // Declared after manager, start and passes because the subscription needs the manager, and its
    // callback writes through the other two. Moving it above them would use members that are not
    // yet built.
    Subscription passObserver = manager->evaluationPasses().sink([this](const MenuBarItemTriggersManager::EvaluationPass& pass) {
        passes.push_back({ContinuousClock::now() - start, pass.immediate});
    });

    TriggerEvaluationTest() {
        host->setItems({"a", "b", "c"});
        // The three items start out hidden, so an active trigger has something to reveal and its
        // move shows in the host's events.
        for (const char* name : {"a", "b", "c"}) host->sections[std::string("com.x:") + name] = MenuBarSectionName::hidden;
    }
    // The observer goes first, so no pass is recorded during teardown, then the manager. The clock
    // runs on last, to let tasks that are still waiting finish before the members they may use are
    // destroyed.
    ~TriggerEvaluationTest() override {
        passObserver.cancel();
        manager.reset();
        time.advance(1h);
    }

    // Set up with these triggers and features, then the first pass over; the clock and the passes start afresh.
    void setUpWith(std::vector<MenuBarItemTrigger> triggers, std::set<std::string> features = {}) {
        // The flags are set before the list, so a trigger whose feature is on is already allowed
        // when the list arrives. Features left out of the set are off, since the whole set is
        // replaced.
        manager->featureFlags().setEnabledRawValues(std::move(features));
        manager->setTriggers(std::move(triggers));
        manager->performSetup(host);
        // The first pass comes 0.3 s after the setup, so one second puts it behind the test. What
        // is recorded afterwards was caused by the test itself.
        time.advance(1s);
        restartClock();
    }
    void restartClock() {
        start = ContinuousClock::now();
        passes.clear();
        // Called for its effect: the lines logged so far count as looked at, and the next look
        // returns just the new ones.
        logLines.sinceLastLook();
    }
    // Empty when the manager holds no status for the trigger, which a test can tell apart from a
    // status such as inactive.
    std::optional<Status> statusOf(const MenuBarItemTrigger& trigger) const {
        const auto& statuses = manager->runtimeStatuses().get();
        const auto found = statuses.find(trigger.id);
        return found == statuses.end() ? std::nullopt : std::optional(found->second);
    }
};

// V is barred because its VPN feature is off, so its item b is missing from the set handed to the
// host. The absent item "gone" is in it, unlike in controlledIdentifiers, which holds resolved
// items.
TEST_F(TriggerEvaluationTest, SetUpHandsOnTheTargetsAndPassesOnceAfterThreeTenths) {
    const MenuBarItemTrigger trigger = letteredTrigger('A', {"a", "gone"});
    manager->setTriggers({trigger, letteredTrigger('V', {"b"}, {cnd::VPNActive{}})});
    // Lets the pass that the new list schedules run out, so the one recorded below comes from
    // performSetup.
    time.advance(1s);
    restartClock();
    manager->performSetup(host);
    EXPECT_THAT(host->controlledSets, ElementsAre(std::set<std::string>{"com.x:a", "com.x:gone"}))
        << "every target of the enabled, allowed triggers, present or not";
    time.advance(1s);
    EXPECT_THAT(passes, ElementsAre(SeenPass{300ms, true}));
}

// The changes fall at 0, 50, and on to 450 ms, and each starts the wait of 150 ms anew. The pass
// therefore comes at 600 ms. A wait that ran on from the first change would have passed at 150 ms
// already.
TEST_F(TriggerEvaluationTest, BurstsOfCacheChangesFoldIntoOneImmediatePass) {
    setUpWith({letteredTrigger('A', {"a"})});
    for (int change = 0; change < 10; ++change) {
        host->changeItems({"a", "b", "c"});
        time.advance(50ms);
    }
    time.advance(1s);
    EXPECT_THAT(passes, ElementsAre(SeenPass{450ms + 150ms, true})) << "0.15 s after the last of ten changes";
}

// The four assignments come at 0, 1, 2 and 3 s. The first and the third repeat the current value,
// so passes follow just the second and the fourth, 150 ms after each.
TEST_F(TriggerEvaluationTest, TheAlwaysHiddenSettingPassesOnlyWhenItChanges) {
    setUpWith({letteredTrigger('A', {"a"})});
    host->setAlwaysHidden(false);
    time.advance(1s);
    host->setAlwaysHidden(true);
    time.advance(1s);
    host->setAlwaysHidden(true);
    time.advance(1s);
    host->setAlwaysHidden(false);
    time.advance(1s);
    EXPECT_THAT(passes, ElementsAre(SeenPass{1150ms, true}, SeenPass{3150ms, true}));
}

// The kind of a pass depends on its source: a changed state settles, a flag change does not.
// Switching on a feature that is already on has the manager pass for the flag, but the same
// applications bring no second pass.
TEST_F(TriggerEvaluationTest, OnlyANewMonitorValueStartsASettlingPass) {
    setUpWith({letteredTrigger('A', {"a"})}, {"appRunning"});
    const sim::Pid music = launch("com.apple.Music");
    time.advance(1s);
    ASSERT_FALSE(passes.empty());
    EXPECT_FALSE(passes.front().immediate) << "a new state waits for the settle delays";
    restartClock();
    manager->featureFlags().setEnabled(true, TriggerFeature::appRunning);
    time.advance(1s);
    EXPECT_THAT(passes, ElementsAre(SeenPass{300ms, true})) << "the same applications again start no pass of their own";
    restartClock();
    world.quit(music);
    time.advance(1s);
    // Asks for a settling pass among those recorded and leaves their number and times open.
    EXPECT_THAT(passes, Contains(::testing::Field(&SeenPass::immediate, false)));
}

// The two effects of a flag change have different timing. Whoever reads controlledIdentifiers sees
// the newly allowed item without any time passing, while the decision waits 0.3 s for the pass.
TEST_F(TriggerEvaluationTest, AFlagChangeRefreshesTheControlledItemsAtOnceAndPassesLater) {
    const MenuBarItemTrigger vpn = letteredTrigger('V', {"b"}, {cnd::VPNActive{}});
    setUpWith({vpn});
    ASSERT_THAT(manager->controlledIdentifiers().get(), IsEmpty());
    manager->featureFlags().setEnabled(true, TriggerFeature::vpn);
    EXPECT_THAT(manager->controlledIdentifiers().get(), ElementsAre("com.x:b")) << "at once, inside the change";
    time.advance(1s);
    EXPECT_THAT(passes, ElementsAre(SeenPass{300ms, true}));
}

TEST_F(TriggerEvaluationTest, ThePollPassesEveryThirtySecondsAtOnce) {
    setUpWith({letteredTrigger('A', {"a"})});
    // The setup has already used one second of the first interval, so 62 s lie behind the manager
    // by the end: room for two passes 30 s apart, not for three. The test checks their distance
    // and not the time of the first.
    time.advance(61s);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[0].immediate);
    EXPECT_TRUE(passes[1].immediate);
    EXPECT_EQ(passes[1].at - passes[0].at, 30s);
}

// An empty cache cannot be told from one that is not filled yet. Deciding on it would make the
// trigger unavailable and prune its records, so the pass stops before either.
TEST_F(TriggerEvaluationTest, NothingIsDecidedBeforeTheFirstNonEmptyCache) {
    host->setItems({});
    const MenuBarItemTrigger trigger = letteredTrigger('A', {"a"});
    setUpWith({trigger});
    manager->setRuntimeStatus(Status::of(Status::Case::failed), trigger.id);
    // An entry for an id outside the list, which a full pass would prune. That it survives shows
    // the pass ended early.
    manager->bookkeeping().lastAppliedReveal[UUID::random()] = true;
    logLines.sinceLastLook();
    manager->evaluate(manager->currentSystemState(), true);
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Skipping trigger evaluation until the first non-empty item cache"));
    EXPECT_EQ(statusOf(trigger), Status::of(Status::Case::failed));
    EXPECT_EQ(manager->bookkeeping().lastAppliedReveal.size(), 1u) << "nothing pruned";

    host->changeItems({"a"});
    time.advance(149ms);
    EXPECT_THAT(host->moveEvents, IsEmpty());
    // The last millisecond completes the 150 ms wait after the cache change. The pass is immediate
    // and this move takes no time, so both events are there at once.
    time.advance(1ms);
    EXPECT_THAT(host->moveEvents, ElementsAre("begin com.x:a", "end com.x:a")) << "the first items are a change of the cache";
}

// Fills every map the test knows of with an id that is not in the list, then expects one pass to
// clear them all and to keep the listed trigger's status.
TEST_F(TriggerEvaluationTest, APassPrunesWhatBelongsToNoTrigger) {
    const MenuBarItemTrigger trigger = letteredTrigger('A', {"a"});
    setUpWith({trigger});
    auto& bookkeeping = manager->bookkeeping();
    const UUID stale = UUID::random();
    bookkeeping.lastAppliedReveal[stale] = true;
    bookkeeping.lastAppliedItemIdentifiers[stale] = {"com.x:b"};
    bookkeeping.pendingMoveReveal[stale] = true;
    bookkeeping.pendingMoveItemIdentifiers[stale] = {"com.x:b"};
    bookkeeping.pendingApplyActions[stale] = {.reveal = true, .identifiers = {"com.x:b"}};
    bool staleApplyRan = false;
    // The flag is a parameter and not a capture because the closure dies at the end of this
    // statement, while the coroutine runs on. A parameter lives in the coroutine's frame, and the
    // flag it refers to outlives the task.
    bookkeeping.pendingApplyTasks[stale] = startTask(mainExecutor(), [](bool& ran) -> Task<void> {
        co_await sleepUnlessCancelled(1h);
        ran = !isTaskCancelled();
    }(staleApplyRan));
    manager->setRuntimeStatus(Status::of(Status::Case::failed), stale);
    manager->evaluate(manager->currentSystemState(), false);
    EXPECT_FALSE(bookkeeping.lastAppliedReveal.contains(stale));
    EXPECT_FALSE(bookkeeping.lastAppliedItemIdentifiers.contains(stale));
    EXPECT_FALSE(bookkeeping.pendingMoveReveal.contains(stale));
    EXPECT_FALSE(bookkeeping.pendingMoveItemIdentifiers.contains(stale));
    EXPECT_FALSE(bookkeeping.pendingApplyTasks.contains(stale));
    EXPECT_FALSE(bookkeeping.pendingApplyActions.contains(stale));
    EXPECT_FALSE(manager->runtimeStatuses().get().contains(stale));
    EXPECT_TRUE(manager->runtimeStatuses().get().contains(trigger.id));
    // Twice the task's sleep. Had its entry been erased without cancelling it, the sleep would
    // have ended after one hour and set the flag.
    time.advance(2h);
    EXPECT_FALSE(staleApplyRan) << "its task was cancelled";

    // With no trigger left the host must still hear an empty set, or it would go on treating the
    // former targets as controlled.
    manager->setTriggers({});
    time.advance(1s);
    EXPECT_EQ(host->controlledSets.back(), std::set<std::string>{});
    EXPECT_THAT(manager->runtimeStatuses().get(), IsEmpty());
}

// One trigger's branch of a pass, from the bookkeeping it starts with to the status it ends with and what it
// sets off.
struct EvaluationBranchCase {
    const char* name;
    MenuBarItemTrigger trigger;
    // Runs after the setup and right before the pass, so what it writes into the bookkeeping is
    // what the branch finds.
    std::function<void(MenuBarItemTriggersManager&, TriggerMoveHostDouble&, const MenuBarItemTrigger&)> before;
    bool immediate;
    std::optional<Status> status;
    // The move batches queued: "begin <identifier>" once the chain has run.
    std::vector<std::string> moves;
    // Whether the pass leaves a pending apply task for the trigger, which is what waits for the
    // settle delay.
    bool stillSettling = false;
};

// Makes it look as if an earlier pass had revealed or hidden "com.x:a". Both maps are written
// because a record holds the direction and the items, and the trigger passed in must target just
// that item to match it.
void appliedEarlier(MenuBarItemTriggersManager& triggers, const MenuBarItemTrigger& trigger, bool reveal) {
    triggers.bookkeeping().lastAppliedReveal[trigger.id] = reveal;
    triggers.bookkeeping().lastAppliedItemIdentifiers[trigger.id] = {"com.x:a"};
}

// The rows differ in what the pass finds first: a trigger it leaves alone, a feature that is off,
// absent targets, a decision already applied, a move under way, and at last a decision to apply at
// once or after settling. An active trigger reveals, an inactive one such as the battery row
// hides.
TEST_F(TriggerEvaluationTest, EachTriggerTakesTheFirstBranchThatApplies) {
    const auto nothing = [](MenuBarItemTriggersManager&, TriggerMoveHostDouble&, const MenuBarItemTrigger&) {};
    const auto failedBefore = [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&,
                                 const MenuBarItemTrigger& trigger) {
        triggers.setRuntimeStatus(Status::of(Status::Case::failed), trigger.id);
    };
    MenuBarItemTrigger disabled = letteredTrigger('D', {"a"});
    disabled.isEnabled = false;
    MenuBarItemTrigger frontmost = letteredTrigger('F', {"a"}, {cnd::FrontmostApp{.bundleID = ""}});
    frontmost.additionalConditions.push_back({cnd::OnACPower{}});
    // With any, power alone can satisfy the trigger, but it still follows the front application.
    // That is enough to make it settle even in an immediate pass.
    frontmost.combinator = TriggerCombinator::any;
    const std::vector<EvaluationBranchCase> cases = {
        {"disabled: untouched", disabled, failedBefore, true, Status::of(Status::Case::failed), {}},
        {"no targets: untouched", letteredTrigger('E', {}), failedBefore, true, Status::of(Status::Case::failed), {}},
        {"feature off: reset and inactive", letteredTrigger('V', {"a"}, {cnd::VPNActive{}}),
         [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&, const MenuBarItemTrigger& trigger) {
             appliedEarlier(triggers, trigger, true);
         },
         true, Status::of(Status::Case::inactive), {}},
        {"no target present: unavailable", letteredTrigger('U', {"gone"}), nothing, true,
         Status::of(Status::Case::unavailable), {}},
        {"applied and in place: active",
         letteredTrigger('A', {"a"}),
         [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble& items, const MenuBarItemTrigger& trigger) {
             // The record and the item's section must agree for the branch to count as done. The
             // next row leaves the item hidden under the same record, and the reveal is applied
             // again.
             appliedEarlier(triggers, trigger, true);
             items.sections["com.x:a"] = MenuBarSectionName::visible;
         },
         true, Status::of(Status::Case::active), {}},
        {"applied but moved away since: applied again",
         letteredTrigger('A', {"a"}),
         [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&, const MenuBarItemTrigger& trigger) {
             appliedEarlier(triggers, trigger, true);
         },
         true, Status::of(Status::Case::moving), {"begin com.x:a"}},
        {"hide applied and in place: idle", letteredTrigger('H', {"a"}, {cnd::OnBatteryPower{}}),
         [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&, const MenuBarItemTrigger& trigger) {
             // The item is already hidden in the table's setup, so a recorded hide is in place
             // without touching the sections.
             appliedEarlier(triggers, trigger, false);
         },
         true, Status::of(Status::Case::idle), {}},
        {"its move under way: moving",
         letteredTrigger('A', {"a"}),
         [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&, const MenuBarItemTrigger& trigger) {
             // The pending move has the direction and the items that the pass decides on, so no
             // second batch is queued for it.
             triggers.bookkeeping().pendingMoveReveal[trigger.id] = true;
             triggers.bookkeeping().pendingMoveItemIdentifiers[trigger.id] = {"com.x:a"};
         },
         true, Status::of(Status::Case::moving), {}},
        {"immediate: applied at once", letteredTrigger('A', {"a"}), nothing, true, Status::of(Status::Case::moving),
         {"begin com.x:a"}},
        {"immediate but following the front application: settling", frontmost, nothing, true,
         Status::of(Status::Case::settling), {}, true},
        {"not immediate: settling", letteredTrigger('A', {"a"}), nothing, false, Status::of(Status::Case::settling),
         {}, true},
    };
    for (const EvaluationBranchCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new manager and host for each row keep statuses and records from leaking into the
        // next. The fixture's observer followed the first manager, so the rows do not look at
        // passes.
        manager = std::make_unique<MenuBarItemTriggersManager>(SystemStateMonitor::Dependencies::of(platform),
                                                               standardDefaults.defaults(), false);
        host = std::make_shared<TriggerMoveHostDouble>();
        host->setItems({"a", "b", "c"});
        host->sections = {{"com.x:a", MenuBarSectionName::hidden}};
        // A move that never ends, so that the table sees only whether a batch began.
        host->moves["com.x:a"] = {TriggerMoveHost::TriggerMoveResult::moved, 2h};
        manager->featureFlags().setEnabledRawValues({"frontmostApp"});
        manager->setTriggers({testCase.trigger});
        // The list's own pass runs before the application is there.
        time.advance(1s);
        manager->setMoveHost(host);
        testCase.before(*manager, *host, testCase.trigger);
        // Called directly, so the row chooses the kind of pass and can read the status before any
        // time goes by.
        manager->evaluate(manager->currentSystemState(), testCase.immediate);
        EXPECT_EQ(statusOf(testCase.trigger), testCase.status);
        EXPECT_EQ(manager->bookkeeping().pendingApplyTasks.contains(testCase.trigger.id), testCase.stillSettling);
        // Long enough for a queued batch to begin and short of the settle delays, so a settling
        // row shows no move event here.
        time.advance(100ms);
        EXPECT_EQ(host->moveEvents, testCase.moves);
        // Applies to the row with the feature off: its record of an earlier reveal must go, or the
        // trigger would seem already applied once the feature is back on.
        if (testCase.status == Status::of(Status::Case::inactive)) {
            EXPECT_FALSE(manager->bookkeeping().lastAppliedReveal.contains(testCase.trigger.id));
        }
        manager.reset();
        time.advance(1h);
    }
}

// A and B are both active on the same item, so A owns it and B has nothing left to reveal. B's
// record is dropped, so B applies its reveal afresh when it gets the item back.
TEST_F(TriggerEvaluationTest, ATriggerThatLosesItsItemsIsOverriddenAndForgetsWhatItApplied) {
    const MenuBarItemTrigger first = letteredTrigger('A', {"a"});
    const MenuBarItemTrigger second = letteredTrigger('B', {"a"});
    const MenuBarItemTrigger hider = letteredTrigger('H', {"a"}, {cnd::OnBatteryPower{}});
    setUpWith({first, second, hider});
    appliedEarlier(*manager, second, true);
    manager->evaluate(manager->currentSystemState(), false);
    EXPECT_EQ(statusOf(second), Status::overridden({"A"}));
    EXPECT_FALSE(manager->bookkeeping().lastAppliedReveal.contains(second.id));
    EXPECT_EQ(statusOf(hider), Status::of(Status::Case::idle)) << "an item an active trigger owns is hidden by no one";
    EXPECT_EQ(host->controlledSets.back(), std::set<std::string>{"com.x:a"});
}

}  // namespace
}  // namespace vell::test
