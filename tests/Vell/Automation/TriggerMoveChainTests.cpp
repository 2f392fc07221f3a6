/*
 * Checks the queue through which triggers move their items. A test installs triggers while the
 * host is away, queues batches with apply() and advances simulated time; the manager then runs the
 * batches one after another and asks the host double for one item move at a time. Between moves a
 * batch checks whether it is still wanted, and at its end it settles the pending entry, the
 * runtime status and the record of what was last applied. Tests read these from the manager's
 * bookkeeping, and the order and timing from the host's move events and the debug log.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Automation/LetteredTrigger.h"
#include "tests/Vell/Automation/TriggerMoveHostDouble.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Result = TriggerMoveHost::TriggerMoveResult;
using Status = MenuBarItemTriggerRuntimeStatus;

std::vector<std::string> identifiersOf(const MenuBarItemTrigger& trigger) { return trigger.targetIdentifiers(); }

class TriggerMoveChainTest : public sim::test::SimulatedMacTest {
protected:
    FreshStandardDefaults standardDefaults;
    CategoryLogLines logLines{"MenuBarItemTriggers"};
    std::unique_ptr<MenuBarItemTriggersManager> manager = std::make_unique<MenuBarItemTriggersManager>(
        SystemStateMonitor::Dependencies::of(platform), standardDefaults.defaults(), false);
    std::shared_ptr<TriggerMoveHostDouble> host = std::make_shared<TriggerMoveHostDouble>();

    TriggerMoveChainTest() {
        host->setItems({"a", "b", "c"});
        manager->setMoveHost(host);
    }
    // The manager goes first, and the clock then runs on so that tasks still asleep can end while
    // the host and the other members exist.
    ~TriggerMoveChainTest() override {
        manager.reset();
        time.advance(1h);
    }

    // The list's own pass runs while the application is away, so only the batches a test queues move anything.
    void install(std::vector<MenuBarItemTrigger> triggers) {
        manager->setMoveHost({});
        manager->setTriggers(std::move(triggers));
        time.advance(1s);
        manager->setMoveHost(host);
        logLines.sinceLastLook();
    }
    // As an applied action queues its move.
    void apply(const MenuBarItemTrigger& trigger, bool reveal = true) {
        const std::vector<std::string> identifiers = identifiersOf(trigger);
        // The pending entries and the moving status are written before the batch is queued,
        // because the batch relies on them: when it ends it removes the pending entry if that is
        // still its own, and replaces the status. A batch queued without them would not look like
        // one that came from an action.
        manager->bookkeeping().pendingMoveReveal[trigger.id] = reveal;
        manager->bookkeeping().pendingMoveItemIdentifiers[trigger.id] = {identifiers.begin(), identifiers.end()};
        manager->setRuntimeStatus(Status::of(Status::Case::moving), trigger.id);
        manager->enqueueTriggerMove(trigger, reveal, identifiers, reveal ? trigger.revealSection : trigger.hideSection);
    }
    std::vector<std::string> debugLines() {
        std::vector<std::string> lines;
        // Reading consumes the lines: a second call returns just what was logged since, and lines
        // of other levels are dropped. The prefix "DEBUG " is six characters long.
        for (std::string& line : logLines.sinceLastLook()) {
            if (line.starts_with("DEBUG ")) lines.push_back(line.substr(6));
        }
        return lines;
    }
    Status::Case statusOf(const MenuBarItemTrigger& trigger) const {
        return manager->runtimeStatuses().get().at(trigger.id).status;
    }
    bool hasPendingMove(const MenuBarItemTrigger& trigger) const {
        return manager->bookkeeping().pendingMoveReveal.contains(trigger.id);
    }
};

TEST_F(TriggerMoveChainTest, BatchesRunOneAtATimeInTheOrderQueued) {
    const MenuBarItemTrigger first = letteredTrigger('A', {"a", "b"});
    const MenuBarItemTrigger second = letteredTrigger('B', {"c"});
    install({first, second});
    // The batch of A takes 2 s + 1 s = 3 s, which is also the queue wait logged for B, since both
    // were queued at the same moment. An item that is already in its section counts as success, so
    // B ends active and recorded as applied too.
    host->moves = {{"com.x:a", {Result::moved, 2s}},
                   {"com.x:b", {Result::moved, 1s}},
                   {"com.x:c", {Result::alreadyInSection, 500ms}}};
    apply(first);
    apply(second);
    time.advance(10s);
    EXPECT_THAT(host->moveEvents,
                ElementsAre("begin com.x:a", "end com.x:a", "begin com.x:b", "end com.x:b", "begin com.x:c", "end com.x:c"));
    EXPECT_THAT(debugLines(), ElementsAre("Starting trigger move batch for A after queue wait 0.000s",
                                          "Trigger A move for com.x:a finished with moved in 2.000s",
                                          "Trigger A move for com.x:b finished with moved in 1.000s",
                                          "Finished trigger move batch for A in 3.000s",
                                          "Starting trigger move batch for B after queue wait 3.000s",
                                          "Trigger B move for com.x:c finished with alreadyInSection in 0.500s",
                                          "Finished trigger move batch for B in 0.500s"));
    EXPECT_EQ(statusOf(first), Status::Case::active);
    EXPECT_EQ(statusOf(second), Status::Case::active);
    EXPECT_FALSE(hasPendingMove(first));
    EXPECT_TRUE(manager->isAlreadyApplied(true, identifiersOf(first), first.id));
    EXPECT_TRUE(manager->isAlreadyApplied(true, identifiersOf(second), second.id));
}

TEST_F(TriggerMoveChainTest, HidingBatchEndsIdle) {
    const MenuBarItemTrigger hiding = letteredTrigger('H', {"a"}, {cnd::OnBatteryPower{}});
    install({hiding});
    apply(hiding, false);
    time.advance(1s);
    EXPECT_EQ(statusOf(hiding), Status::Case::idle);
    EXPECT_TRUE(manager->isAlreadyApplied(false, identifiersOf(hiding), hiding.id));
}

// whileMoving makes its change during the first move. newerActionQueued marks the row in which a
// pending entry must outlive the stopped batch, because it belongs to a later action.
struct StopCase {
    const char* name;
    std::function<void(MenuBarItemTriggersManager&, TriggerMoveHostDouble&)> whileMoving;
    bool newerActionQueued = false;
};

TEST_F(TriggerMoveChainTest, BatchNoLongerWantedAfterAMoveStopsThere) {
    const MenuBarItemTrigger trigger = letteredTrigger('A', {"a", "b"});
    const std::vector<StopCase> cases = {
        {"item gone", [](MenuBarItemTriggersManager&, TriggerMoveHostDouble& items) { items.setItems({"a", "c"}); }},
        {"trigger edited",
         [&trigger](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&) {
             // Neither the items nor the conditions differ, just the notification option. That is
             // enough for the running batch to be out of date.
             MenuBarItemTrigger edited = trigger;
             edited.notifyOnReveal = true;
             triggers.updateTrigger(edited);
         }},
        {"trigger removed", [&trigger](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&) { triggers.removeTrigger(trigger.id); }},
        {"feature turned off",
         [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&) { triggers.featureFlags().setEnabled(false, TriggerFeature::vpn); }},
        {"newer action queued meanwhile",
         [&trigger](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble& items) {
             // Item b disappears, which stops the batch, and the pending entry now names com.x:a
             // alone, while the batch was queued for a and b. The batch must see that the entry is
             // no longer its own and leave it; clearing it would lose the newer action.
             items.setItems({"a"});
             triggers.bookkeeping().pendingMoveReveal[trigger.id] = true;
             triggers.bookkeeping().pendingMoveItemIdentifiers[trigger.id] = {"com.x:a"};
         },
         true},
    };
    for (const StopCase& row : cases) {
        SCOPED_TRACE(row.name);
        MenuBarItemTrigger installed = trigger;
        const bool gated = std::string(row.name) == "feature turned off";
        // The trigger must depend on the feature for the switch to matter, so it gets a VPN
        // condition. With the any combinator it does not need that condition to be met.
        if (gated) {
            manager->featureFlags().setEnabled(true, TriggerFeature::vpn);
            installed.additionalConditions.push_back({cnd::VPNActive{}});
            installed.combinator = TriggerCombinator::any;
        }
        host->setItems({"a", "b", "c"});
        host->moveEvents.clear();
        install({installed});
        host->moves = {{"com.x:a", {Result::moved, 1s}}};
        host->whileMoving = [this, &row](const std::string&) { row.whileMoving(*manager, *host); };
        apply(installed);
        // Before the pass that a change of the list a second in asks for.
        time.advance(1200ms);
        host->whileMoving = nullptr;
        EXPECT_THAT(host->moveEvents, ElementsAre("begin com.x:a", "end com.x:a"));
        // The check comes right after the move and before its result is logged, so there is no
        // "finished" line for com.x:a although it moved. The batch is not recorded as applied
        // either, since com.x:b was not reached.
        EXPECT_THAT(debugLines(), ElementsAre("Starting trigger move batch for A after queue wait 0.000s",
                                              "Stopping superseded trigger move for A after 1.000s"));
        EXPECT_EQ(hasPendingMove(installed), row.newerActionQueued);
        EXPECT_FALSE(manager->isAlreadyApplied(true, identifiersOf(installed), installed.id));
        // A removed trigger may have no status left, and statusOf() would throw on the missing
        // entry.
        if (!row.newerActionQueued && manager->runtimeStatuses().get().contains(installed.id)) {
            EXPECT_NE(statusOf(installed), Status::Case::moving);
        }
        manager->setTriggers({});
    }
}

TEST_F(TriggerMoveChainTest, BatchEditedWhileWaitingIsSkippedWhenItsTurnComes) {
    const MenuBarItemTrigger blocker = letteredTrigger('A', {"a"});
    const MenuBarItemTrigger waiting = letteredTrigger('B', {"b"});
    install({blocker, waiting});
    host->moves = {{"com.x:a", {Result::moved, 4s}}};
    apply(blocker);
    apply(waiting);
    time.advance(1s);
    // A new name is enough to make the queued batch stale. It is found out when the turn comes at
    // 4 s, not at the edit at 1 s, and the log line still says B because the batch carries its own
    // copy of the trigger.
    MenuBarItemTrigger edited = waiting;
    edited.name = "Renamed";
    manager->updateTrigger(edited);
    time.advance(10s);
    EXPECT_THAT(host->moveEvents, ElementsAre("begin com.x:a", "end com.x:a"));
    EXPECT_THAT(debugLines(), ::testing::Contains("Skipping stale trigger move for B after queue wait 4.000s"));
    EXPECT_FALSE(hasPendingMove(waiting));
    EXPECT_NE(statusOf(waiting), Status::Case::moving);
}

struct ResultCase {
    Result result;
    const char* line;
    Status::Case status;
};

TEST_F(TriggerMoveChainTest, RefusedMoveEndsTheBatchAndForgetsWhatWasApplied) {
    const MenuBarItemTrigger trigger = letteredTrigger('A', {"a", "b"});
    const std::vector<ResultCase> cases = {
        {Result::failed, "Trigger A move for com.x:a failed with failed after 0.500s", Status::Case::failed},
        {Result::unavailable, "Trigger A move for com.x:a failed with unavailable after 0.500s",
         Status::Case::unavailable},
        {Result::deferred, "Trigger A move for com.x:a deferred after 0.500s", Status::Case::deferred},
    };
    std::vector<SystemState> passes;
    const Subscription passObserver = manager->evaluationPasses().sink(
        [&](const MenuBarItemTriggersManager::EvaluationPass& pass) { passes.push_back(pass.state); });
    for (const ResultCase& row : cases) {
        SCOPED_TRACE(row.line);
        install({trigger});
        host->moveEvents.clear();
        // An earlier hide of both items is put on record, so the checks below can tell that a
        // refused move erases the record and does not merely fail to add one.
        manager->bookkeeping().lastAppliedReveal[trigger.id] = false;
        manager->bookkeeping().lastAppliedItemIdentifiers[trigger.id] = {"com.x:a", "com.x:b"};
        host->moves = {{"com.x:a", {row.result, 500ms}}};
        passes.clear();
        apply(trigger);
        time.advance(500ms);
        EXPECT_THAT(host->moveEvents, ElementsAre("begin com.x:a", "end com.x:a"));
        const std::vector<std::string> lines = debugLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], row.line);
        EXPECT_EQ(statusOf(trigger), row.status);
        EXPECT_FALSE(hasPendingMove(trigger));
        EXPECT_FALSE(manager->bookkeeping().lastAppliedReveal.contains(trigger.id));
        EXPECT_FALSE(manager->bookkeeping().lastAppliedItemIdentifiers.contains(trigger.id));
        const bool deferred = row.result == Result::deferred;
        const std::vector<std::string> retry = {"Retrying deferred trigger move for A after layout settles"};
        EXPECT_EQ(std::vector(lines.begin() + 2, lines.end()), deferred ? retry : std::vector<std::string>{});
        // The batch ended at 500 ms, so a deferred move gets its new evaluation pass exactly 1 s
        // later: none after 999 ms, one after the last millisecond. A failed or unavailable move
        // brings no pass in that time.
        time.advance(999ms);
        EXPECT_THAT(passes, IsEmpty());
        time.advance(1ms);
        EXPECT_EQ(passes.size(), deferred ? 1u : 0u);
    }
}

struct NotificationCase {
    const char* name;
    std::string triggerName;
    std::string itemDisplayName;
    bool notifyOnReveal;
    bool reveal;
    Result result;
    std::optional<bool> lastAppliedReveal;
    std::optional<std::string> body;
};

TEST_F(TriggerMoveChainTest, RevealThatMovedSomethingNotifiesOnceWhenAsked) {
    // A notification needs four things at once: the option is set, the batch reveals, a move
    // returned moved, and the last applied direction was not already a reveal. A recorded hide or
    // no record at all both count as not revealed. An empty item name becomes "an item" in the
    // body.
    const std::vector<NotificationCase> cases = {
        {"reveal", "Work", "Clock", true, true, Result::moved, std::nullopt, "Revealed Clock."},
        {"unnamed item", "Work", "", true, true, Result::moved, std::nullopt, "Revealed an item."},
        {"blank name", " \t", "Clock", true, true, Result::moved, std::nullopt, "Revealed Clock."},
        {"last reveal was a hide", "Work", "Clock", true, true, Result::moved, false, "Revealed Clock."},
        {"already revealed", "Work", "Clock", true, true, Result::moved, true, std::nullopt},
        {"nothing moved", "Work", "Clock", true, true, Result::alreadyInSection, std::nullopt, std::nullopt},
        {"not asked", "Work", "Clock", false, true, Result::moved, std::nullopt, std::nullopt},
        {"hiding", "Work", "Clock", true, false, Result::moved, std::nullopt, std::nullopt},
    };
    for (const NotificationCase& row : cases) {
        SCOPED_TRACE(row.name);
        MenuBarItemTrigger trigger = letteredTrigger('A', {"a"}, row.reveal ? TriggerCondition{cnd::OnACPower{}}
                                                                          : TriggerCondition{cnd::OnBatteryPower{}});
        trigger.name = row.triggerName;
        trigger.itemDisplayName = row.itemDisplayName;
        trigger.notifyOnReveal = row.notifyOnReveal;
        install({trigger});
        host->posted.clear();
        host->authorizationRequests = 0;
        // The rows may share the trigger's id, and a finished reveal is recorded under it. Without
        // this the record of an earlier row would make a later one look already revealed and
        // silence its notification.
        manager->bookkeeping().lastAppliedReveal.erase(trigger.id);
        if (row.lastAppliedReveal) manager->bookkeeping().lastAppliedReveal[trigger.id] = *row.lastAppliedReveal;
        host->moves = {{"com.x:a", {row.result, 100ms}}};
        apply(trigger, row.reveal);
        time.advance(1s);
        EXPECT_EQ(statusOf(trigger), row.reveal ? Status::Case::active : Status::Case::idle);
        if (!row.body) {
            EXPECT_THAT(host->posted, IsEmpty());
            EXPECT_EQ(host->authorizationRequests, 0);
            continue;
        }
        EXPECT_THAT(host->posted, ElementsAre(UserNotificationRequest{.identifier = "TriggerFired",
                                                                      .title = manager->triggerLabel(trigger),
                                                                      .body = *row.body}));
        EXPECT_EQ(host->authorizationRequests, 1);
    }
}

TEST_F(TriggerMoveChainTest, OptionsArePatientForTriggersFollowingTheFrontApplication) {
    MenuBarItemTrigger front = letteredTrigger('F', {"a"});
    // The condition on the front application is an additional one here, so the choice of options
    // must look beyond the leading condition. Such a trigger waits for a full second without
    // input, for at most 3 s, and tries 3 times; the other one asks for 50 ms and tries 8 times.
    front.additionalConditions.push_back({cnd::FrontmostApp{"com.example.editor"}});
    const MoveOptions patient = MenuBarItemTriggersManager::triggerMoveOptions(front);
    EXPECT_EQ(patient.requiredInputPause, Duration(1s));
    EXPECT_EQ(patient.inputPauseTimeout, Duration(3s));
    EXPECT_EQ(patient.watchdogTimeout, Duration(2s));
    EXPECT_EQ(patient.maxMoveAttempts, 3);
    EXPECT_FALSE(patient.hideCursorAcrossAttempts);
    EXPECT_FALSE(patient.isUserInitiated);
    // The static function leaves the callbacks unset. shouldProceed is present by the time the
    // host receives the options of a batch, as the next test relies on.
    EXPECT_FALSE(patient.shouldProceed || patient.shouldBegin || patient.didFinishWhileHoldingGate);

    const MoveOptions quick = MenuBarItemTriggersManager::triggerMoveOptions(letteredTrigger('Q', {"a"}));
    EXPECT_EQ(quick.requiredInputPause, Duration(50ms));
    EXPECT_EQ(quick.inputPauseTimeout, std::nullopt);
    EXPECT_EQ(quick.watchdogTimeout, std::nullopt);
    EXPECT_EQ(quick.maxMoveAttempts, 8);
    EXPECT_TRUE(quick.hideCursorAcrossAttempts);
    EXPECT_FALSE(quick.isUserInitiated);
}

TEST_F(TriggerMoveChainTest, MovesAskWhetherTheBatchIsStillWantedUntilTheManagerIsGone) {
    const MenuBarItemTrigger first = letteredTrigger('A', {"a", "b"});
    const MenuBarItemTrigger second = letteredTrigger('B', {"c"});
    install({first, second});
    host->moves = {{"com.x:a", {Result::moved, 1s}}};
    std::vector<bool> answers;
    // Calls the callback from inside the move, as a host would between its steps. Taking item b
    // away turns the answer to false, although the move under way concerns item a.
    host->whileMoving = [&](const std::string&) {
        const auto& shouldProceed = host->optionsSeen.back().shouldProceed;
        answers.push_back(shouldProceed());
        host->setItems({"a", "c"});
        answers.push_back(shouldProceed());
        // Item b is put back first, so that the last false is not owed to its absence. The
        // callback outlives the manager and must answer without touching it; the rest of the batch
        // and the whole second batch then stay undone.
        host->setItems({"a", "b", "c"});
        manager.reset();
        answers.push_back(shouldProceed());
    };
    apply(first);
    apply(second);
    time.advance(10s);
    EXPECT_THAT(answers, ElementsAre(true, false, false));
    EXPECT_THAT(host->moveEvents, ElementsAre("begin com.x:a", "end com.x:a"));
}

TEST_F(TriggerMoveChainTest, NothingMovesOnceTheApplicationIsGone) {
    const MenuBarItemTrigger trigger = letteredTrigger('A', {"a"});
    install({trigger});
    apply(trigger);
    // The batch is queued while the host exists and gets its turn after the test has released the
    // last reference of its own. The pointer must expire, so neither the manager nor the waiting
    // batch may keep the host alive, and the batch ends without even its starting line.
    const std::weak_ptr<TriggerMoveHostDouble> gone = host;
    host.reset();
    time.advance(1s);
    EXPECT_TRUE(gone.expired());
    EXPECT_THAT(debugLines(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
