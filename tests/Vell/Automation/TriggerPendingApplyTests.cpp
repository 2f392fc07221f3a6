/*
 * Tests how the triggers manager delays, replaces, drops and carries out the moves a trigger asks
 * for, and how it judges that items already stand in their section. The fixture builds a manager
 * and a scripted host, and the tests step a simulated clock to just before and onto the one-second
 * deadline. They call the manager's steps directly, then compare its bookkeeping, the trigger's
 * runtime status and the log lines. Reading the log consumes it, so each check sees only what was
 * logged since the previous read. A test that needs the host to take part calls install first,
 * because a fresh manager has no move host set.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Platform/Concurrency/MainActor.h"
#include "tests/Simulator/SimulatedMacFixture.h"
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
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Status = MenuBarItemTriggerRuntimeStatus;

// A pending apply that waits for ever, as one left behind.
Task<void> waitingApplyStandIn() { co_await sleepUnlessCancelled(std::chrono::hours(1)); }

// Holds one manager and one host at a time. A test that runs several cases calls freshManager
// before each, so no bookkeeping or status carries over.
class TriggerPendingApplyTest : public sim::test::SimulatedMacTest {
protected:
    FreshStandardDefaults standardDefaults;
    CategoryLogLines logLines{"MenuBarItemTriggers"};
    std::unique_ptr<MenuBarItemTriggersManager> manager;
    std::shared_ptr<TriggerMoveHostDouble> host;

    TriggerPendingApplyTest() { freshManager(); }
    ~TriggerPendingApplyTest() override {
        manager.reset();
        time.advance(1h);
    }

    // Ends the previous manager and its sleeps before building the next, in the same order as the
    // destructor. The new host is not yet given to the manager; install does that.
    void freshManager() {
        manager.reset();
        time.advance(1h);
        manager = std::make_unique<MenuBarItemTriggersManager>(SystemStateMonitor::Dependencies::of(platform),
                                                               standardDefaults.defaults(), false);
        host = std::make_shared<TriggerMoveHostDouble>();
        host->setItems({"a", "b", "c"});
        // Item c is present but has no entry, so it stands in no section.
        host->sections = {{"com.x:a", MenuBarSectionName::hidden}, {"com.x:b", MenuBarSectionName::hidden}};
        // Long enough for a test to see the trigger moving.
        host->moves["com.x:a"] = {TriggerMoveHost::TriggerMoveResult::moved, 10s};
    }
    // The list's own delayed pass runs before the application is there, so only what a test does decides.
    void install(std::vector<MenuBarItemTrigger> triggers, std::set<std::string> features = {}) {
        // Features are set before the triggers, so the list is first seen with the case's features
        // already in force.
        manager->featureFlags().setEnabledRawValues(std::move(features));
        manager->setTriggers(std::move(triggers));
        time.advance(1s);
        manager->setMoveHost(host);
        // Throws away what the setup logged, so the first applyLines call of a test starts with
        // the test's own actions.
        logLines.sinceLastLook();
    }
    // The lines of the pending applies and of applying, without the move chain's.
    std::vector<std::string> applyLines() {
        // Consumes the log: lines that do not match are dropped as well, and a second call returns
        // only newer ones.
        std::vector<std::string> lines;
        for (std::string& line : logLines.sinceLastLook()) {
            if (line.find("pending apply") != std::string::npos || line.find("; moving ") != std::string::npos) {
                // Cuts everything up to and including the first space, leaving the message to
                // compare; a line without a space would be kept whole.
                lines.push_back(line.substr(line.find(' ') + 1));
            }
        }
        return lines;
    }
    // Tells an id with no status entry, given as nullopt, from one that has a status.
    std::optional<Status> statusOf(const UUID& id) const {
        const auto& statuses = manager->runtimeStatuses().get();
        const auto found = statuses.find(id);
        return found == statuses.end() ? std::nullopt : std::optional(found->second);
    }
};

// How a pending apply ends, from what happens while it waits to the lines it logs and the status it leaves.
struct PendingEndingCase {
    const char* name;
    // The last trigger is the one whose apply is queued; any listed before it ranks ahead of it.
    std::vector<MenuBarItemTrigger> triggers;
    std::set<std::string> features;
    // Runs half a second into the wait.
    std::function<void(MenuBarItemTriggersManager&, TriggerMoveHostDouble&)> meanwhile;
    std::vector<std::string> lines;
    std::optional<Status> status;
};

TEST_F(TriggerPendingApplyTest, APendingApplyDecidesAfreshWhenItsDelayEnds) {
    const MenuBarItemTrigger a = letteredTrigger('A', {"a"});
    const MenuBarItemTrigger vpn = letteredTrigger('V', {"a"}, {cnd::VPNActive{}});
    // Active without a VPN once its feature is on; it ranks first.
    MenuBarItemTrigger earlier = letteredTrigger('E', {"a"}, {cnd::VPNActive{}});
    // The VPN condition does not hold here, so inverting it makes the trigger active as soon as
    // the feature is enabled.
    earlier.invert = true;
    earlier.name = "Earlier";
    const auto nothing = [](MenuBarItemTriggersManager&, TriggerMoveHostDouble&) {};
    const std::vector<PendingEndingCase> cases = {
        {"still wanted: applied",
         {a},
         {},
         nothing,
         {"Trigger A queued pending apply for 1.000s", "Trigger A pending apply expired after 1.000s; applying reveal=true",
          "Trigger A reveal=true; moving 1 item(s) to visible section"},
         Status::of(Status::Case::moving)},
        {"applied and in place meanwhile",
         {a},
         {},
         [&a](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble& items) {
             // Sets both the record of the last apply and the section the item really stands in,
             // so that the two agree when the delay ends.
             triggers.bookkeeping().lastAppliedReveal[a.id] = true;
             triggers.bookkeeping().lastAppliedItemIdentifiers[a.id] = {"com.x:a"};
             items.sections["com.x:a"] = MenuBarSectionName::visible;
         },
         {"Trigger A queued pending apply for 1.000s",
          "Trigger A pending apply expired after 1.000s; already applied reveal=true"},
         Status::of(Status::Case::active)},
        {"an earlier trigger took the item",
         {earlier, a},
         {},
         [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&) {
             // Enabling the feature wakes Earlier, which claims com.x:a ahead of A. That was A's
             // only item, so nothing is left for it to do.
             triggers.featureFlags().setEnabled(true, TriggerFeature::vpn);
         },
         {"Trigger A queued pending apply for 1.000s", "Trigger A pending apply expired after 1.000s; overridden by Earlier",
          "Trigger A pending apply expired after 1.000s; no priority action remains"},
         Status::overridden({"Earlier"})},
        {"its item left the bar",
         {a},
         {},
         [](MenuBarItemTriggersManager&, TriggerMoveHostDouble& items) { items.setItems({"b", "c"}); },
         {"Trigger A queued pending apply for 1.000s",
          "Trigger A pending apply expired after 1.000s; no priority action remains"},
         Status::of(Status::Case::unavailable)},
        {"its feature switched off",
         {vpn},
         {"vpn"},
         [](MenuBarItemTriggersManager& triggers, TriggerMoveHostDouble&) {
             triggers.featureFlags().setEnabled(false, TriggerFeature::vpn);
         },
         {"Trigger V queued pending apply for 1.000s",
          "Trigger V pending apply expired after 1.000s but trigger is no longer available"},
         Status::of(Status::Case::inactive)},
    };
    for (const PendingEndingCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        freshManager();
        install(testCase.triggers, testCase.features);
        const MenuBarItemTrigger& queued = testCase.triggers.back();
        manager->queuePendingApply(queued.id, true, {"com.x:a"});
        EXPECT_EQ(statusOf(queued.id), Status::of(Status::Case::settling));
        time.advance(500ms);
        testCase.meanwhile(*manager, *host);
        // 500 ms and 499 ms make 999 ms, one short of the deadline, so the task must still be
        // there; the next millisecond ends it.
        time.advance(499ms);
        EXPECT_TRUE(manager->bookkeeping().pendingApplyTasks.contains(queued.id)) << "still waiting";
        time.advance(1ms);
        EXPECT_THAT(manager->bookkeeping().pendingApplyTasks, IsEmpty());
        EXPECT_THAT(manager->bookkeeping().pendingApplyActions, IsEmpty());
        // Nothing has read the log since install, so this covers the whole wait, from queuing to
        // its end.
        EXPECT_EQ(applyLines(), testCase.lines);
        EXPECT_EQ(statusOf(queued.id), testCase.status);
    }
}

TEST_F(TriggerPendingApplyTest, QueuingAgainKeepsTheDeadlineOnlyForTheSameAction) {
    const MenuBarItemTrigger a = letteredTrigger('A', {"a", "b"});
    install({a});
    manager->queuePendingApply(a.id, true, {"com.x:a", "com.x:b"});
    time.advance(500ms);
    // Another status is put in between to show that queuing the same action again restores
    // settling, even though it starts no new wait.
    manager->setRuntimeStatus(Status::of(Status::Case::failed), a.id);
    manager->queuePendingApply(a.id, true, {"com.x:a", "com.x:b"});
    EXPECT_EQ(statusOf(a.id), Status::of(Status::Case::settling));
    // This is 1000 ms after the first queuing but only 500 ms after the second. Had the delay
    // restarted, no expiry would be logged yet.
    time.advance(500ms);
    EXPECT_THAT(applyLines(), ElementsAre("Trigger A queued pending apply for 1.000s",
                                          "Trigger A pending apply expired after 1.000s; applying reveal=true",
                                          "Trigger A reveal=true; moving 2 item(s) to visible section"))
        << "the first deadline stands";
    // Lets the scripted ten-second move of com.x:a run out before the next action is queued.
    time.advance(10s);

    manager->queuePendingApply(a.id, false, {"com.x:a"});
    time.advance(500ms);
    // The list now holds com.x:b as well, so it differs from the queued one and replaces it.
    manager->queuePendingApply(a.id, false, {"com.x:b", "com.x:a"});
    // 1499 ms after the first queuing and 999 ms after the second: the replaced deadline has
    // passed without an expiry line.
    time.advance(999ms);
    EXPECT_THAT(applyLines(), ElementsAre("Trigger A queued pending apply for 1.000s",
                                          "Trigger A replaced pending; queued pending apply for 1.000s"))
        << "another order is another action: the delay starts again";
    time.advance(1ms);
    // The queued action was to hide, yet the trigger has no conditions and still wants its items
    // revealed. The host's moves leave its sections map alone, so both items still count as hidden
    // and are moved again.
    EXPECT_THAT(applyLines(), ElementsAre("Trigger A pending apply expired after 1.000s; applying reveal=true",
                                          "Trigger A reveal=true; moving 2 item(s) to visible section"))
        << "the decisions made at the end win over the action queued";
}

TEST_F(TriggerPendingApplyTest, QueuingForAnIdNoLongerListedDropsOnlyADifferentAction) {
    install({letteredTrigger('A', {"a"})});
    const UUID gone = UUID::random();
    // The flag doubles as the reveal argument: true matches the stored action, false makes it a
    // different one.
    for (const bool sameAction : {true, false}) {
        SCOPED_TRACE(sameAction ? "same action" : "other action");
        auto& bookkeeping = manager->bookkeeping();
        // The entry is planted by hand, as a wait left over from a trigger that has since gone
        // from the list.
        bookkeeping.pendingApplyTasks[gone] = startTask(mainExecutor(), waitingApplyStandIn());
        bookkeeping.pendingApplyActions[gone] = {.reveal = true, .identifiers = {"com.x:a"}};
        manager->queuePendingApply(gone, sameAction, {"com.x:a"});
        EXPECT_EQ(bookkeeping.pendingApplyTasks.contains(gone), sameAction);
        EXPECT_EQ(bookkeeping.pendingApplyActions.contains(gone), sameAction);
        EXPECT_EQ(statusOf(gone), sameAction ? std::optional(Status::of(Status::Case::settling)) : std::nullopt);
        EXPECT_THAT(applyLines(), IsEmpty());
        // The first pass leaves a settling status, while the second expects none, so the task is
        // removed and the status worked out again in between.
        bookkeeping.pendingApplyTasks.erase(gone);
        manager->refreshRuntimeStatus(gone);
    }
}

TEST_F(TriggerPendingApplyTest, ApplyingMovesThePresentItemsInOrder) {
    MenuBarItemTrigger hider = letteredTrigger('H', {"a"});
    hider.hideSection = MenuBarSectionName::alwaysHidden;
    install({hider});
    // The absent item is skipped but the repeated one is not: b, a, b gives the three moves in the
    // log line, while the pending set below holds just two identifiers.
    manager->applyTriggerAction(hider, false, {"com.x:b", "com.x:gone", "com.x:a", "com.x:b"});
    EXPECT_THAT(applyLines(), ElementsAre("Trigger H reveal=false; moving 3 item(s) to always-hidden section"));
    EXPECT_EQ(manager->bookkeeping().pendingMoveReveal.at(hider.id), false);
    EXPECT_EQ(manager->bookkeeping().pendingMoveItemIdentifiers.at(hider.id),
              (std::set<std::string>{"com.x:a", "com.x:b"}));
    EXPECT_EQ(statusOf(hider.id), Status::of(Status::Case::moving));

    // Clears the first call's record, so that the check for a pending move below can only reflect
    // the second call.
    manager->clearPendingMove(hider.id);
    // With none of its items present, the trigger becomes unavailable, and no move is recorded or
    // logged.
    manager->applyTriggerAction(hider, true, {"com.x:gone"});
    EXPECT_EQ(statusOf(hider.id), Status::of(Status::Case::unavailable));
    EXPECT_FALSE(manager->bookkeeping().pendingMoveReveal.contains(hider.id));
    EXPECT_THAT(applyLines(), IsEmpty());
}

struct InSectionCase {
    const char* name;
    // Becomes the trigger's hideSection, the section looked at when the action is to hide.
    MenuBarSectionName target;
    bool alwaysHiddenEnabled;
    bool controlItemWindow;
    std::vector<std::string> identifiers;
    // An empty identifier list counts as in place, since no item stands elsewhere; an item with no
    // section does not.
    bool inPlace;
};

TEST_F(TriggerPendingApplyTest, ItemsStandInTheirSectionAsTheSettingsHaveIt) {
    host->sections = {{"com.x:a", MenuBarSectionName::hidden}, {"com.x:b", MenuBarSectionName::alwaysHidden}};
    const std::vector<InSectionCase> cases = {
        {"hidden", MenuBarSectionName::hidden, false, true, {"com.x:a"}, true},
        {"one of two elsewhere", MenuBarSectionName::hidden, false, true, {"com.x:a", "com.x:b"}, false},
        {"always-hidden off: the hidden section", MenuBarSectionName::alwaysHidden, false, false, {"com.x:a"}, true},
        {"always-hidden on", MenuBarSectionName::alwaysHidden, true, true, {"com.x:b"}, true},
        {"always-hidden on without its control item's window", MenuBarSectionName::alwaysHidden, true, false,
         {"com.x:b"}, false},
        {"absent item", MenuBarSectionName::visible, false, true, {"com.x:c"}, false},
        {"no identifiers", MenuBarSectionName::visible, false, true, {}, true},
    };
    for (const InSectionCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        MenuBarItemTrigger trigger = letteredTrigger('A', {"a"});
        trigger.hideSection = testCase.target;
        host->alwaysHiddenEnabled = testCase.alwaysHiddenEnabled;
        host->alwaysHiddenHasWindow = testCase.controlItemWindow;
        // Passing false for reveal selects hideSection as the target. The host is handed in
        // directly, so this test needs no install.
        EXPECT_EQ(manager->areItemsAlreadyInSection(false, testCase.identifiers, trigger, *host), testCase.inPlace);
    }
}

}  // namespace
}  // namespace vell::test
