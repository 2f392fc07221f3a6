/*
 * Exercises MenuBarItemTriggersManager without a move host: the trigger list and its storage, the
 * bookkeeping of applies and moves, the delayed evaluation, the settle delays, the feature gates
 * and the status shown for a trigger. The fixture counts list announcements and collects the state
 * of each evaluation pass, and install gives a test a known list with both counters cleared.
 * Changing the list stores it, prunes the bookkeeping and schedules one evaluation 300 ms later,
 * so tests move the virtual clock to let it run. Many tests write to the bookkeeping directly and
 * then check what the manager makes of it.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/Foundation/TestHarness.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Automation/LetteredTrigger.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bookkeeping = MenuBarItemTriggersManager::Bookkeeping;

// A trigger whose id is told by its one-letter name.
MenuBarItemTrigger letterTrigger(char letter, TriggerCondition condition = {cnd::OnACPower{}}) {
    // Two triggers made from the same letter and condition are equal, id included. Tests rely on
    // this for an update that changes nothing and for comparing whole lists. The default condition
    // needs no feature switched on.
    return {.id = letteredTriggerID(letter),
            .name = std::string(1, letter),
            .itemIdentifier = std::string("com.example:") + letter,
            .itemBaseIdentifier = std::string("com.example:") + letter,
            .condition = std::move(condition)};
}

std::string letterNames(const std::vector<MenuBarItemTrigger>& triggers) {
    std::string names;
    for (const MenuBarItemTrigger& trigger : triggers) names += trigger.name;
    return names;
}

// Takes the place of a pending apply. The flag stays false if the task is cancelled during its
// sleep, which is how tests tell cancelled from released. `ran` is held by reference and has to
// outlive the task or its cancellation.
Task<void> sleepingApply(Duration duration, bool& ran) {
    co_await sleep(duration);
    ran = true;
}

class TriggersManagerTest : public sim::test::SimulatedMacTest {
protected:
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    CategoryLogLines logLines{"MenuBarItemTriggers"};
    // Built after the defaults it is given and before the two subscriptions below, which are made
    // on it. A test that puts another manager here gets one that neither subscription watches.
    std::unique_ptr<MenuBarItemTriggersManager> manager = made();
    int listAnnouncements = 0;
    Subscription listObserver = observeList();
    std::vector<SystemState> passes;
    Subscription passObserver = manager->evaluationPasses().sink(
        [this](const MenuBarItemTriggersManager::EvaluationPass& pass) { passes.push_back(pass.state); });

    // A manager lets its delayed evaluation run on when it goes: here it runs out before the loop ends.
    ~TriggersManagerTest() override {
        passObserver.cancel();
        listObserver.cancel();
        manager.reset();
        time.advance(1h);
    }

    // Without a value the manager decides for itself: it persists unless it was made while running
    // under the test harness.
    std::unique_ptr<MenuBarItemTriggersManager> made(std::optional<bool> persistence = std::nullopt) {
        return std::make_unique<MenuBarItemTriggersManager>(SystemStateMonitor::Dependencies::of(platform), defaults,
                                                            persistence);
    }
    Subscription observeList() {
        return manager->triggers().observe([this](const auto&) { ++listAnnouncements; });
    }
    void install(std::vector<MenuBarItemTrigger> triggers) {
        manager->setTriggers(std::move(triggers));
        // Lets the evaluation scheduled by the assignment run out, so that neither it nor the
        // announcement of the list is counted against the test.
        time.advance(1s);
        listAnnouncements = 0;
        passes.clear();
    }
    std::vector<std::string> loggedLines() { return logLines.sinceLastLook(); }
};

TEST_F(TriggersManagerTest, ListOperationsKeepThePriorityOrder) {
    const UUID a = letterTrigger('A').id;
    const UUID c = letterTrigger('C').id;
    const UUID unknown = letterTrigger('Z').id;
    MenuBarItemTrigger changedB = letterTrigger('B');
    changedB.invert = true;
    const struct {
        const char* what;
        std::function<void(MenuBarItemTriggersManager&)> operation;
        std::string names;
        // How often the list is announced. A move that takes effect counts as two, an add, remove
        // or update as one. A move onto its own place, or with an index or id not in the list,
        // counts as none.
        int changes;
    } rows[] = {
        {"move 0 to 2", [](auto& m) { m.moveTrigger(0, 2); }, "BCA", 2},
        {"move 2 to 0", [](auto& m) { m.moveTrigger(2, 0); }, "CAB", 2},
        {"move 1 to 1", [](auto& m) { m.moveTrigger(1, 1); }, "ABC", 0},
        {"move 0 to 3", [](auto& m) { m.moveTrigger(0, 3); }, "ABC", 0},
        {"move 3 to 0", [](auto& m) { m.moveTrigger(3, 0); }, "ABC", 0},
        {"drop A on C", [&](auto& m) { m.moveTrigger(a, c); }, "BCA", 2},
        {"drop C on A", [&](auto& m) { m.moveTrigger(c, a); }, "CAB", 2},
        {"drop an unknown one", [&](auto& m) { m.moveTrigger(unknown, a); }, "ABC", 0},
        {"add", [](auto& m) { EXPECT_TRUE(m.addTrigger(letterTrigger('D'))); }, "ABCD", 1},
        {"add one of an id already there", [](auto& m) { m.addTrigger(letterTrigger('A')); }, "ABCA", 1},
        {"remove", [&](auto& m) { m.removeTrigger(a); }, "BC", 1},
        {"remove an unknown id", [&](auto& m) { m.removeTrigger(unknown); }, "ABC", 1},
        {"update", [&](auto& m) { EXPECT_TRUE(m.updateTrigger(changedB)); }, "ABC", 1},
        {"update with an equal one", [](auto& m) { EXPECT_TRUE(m.updateTrigger(letterTrigger('B'))); }, "ABC", 1},
        {"update an unknown id", [](auto& m) { EXPECT_FALSE(m.updateTrigger(letterTrigger('Z'))); }, "ABC", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts from ABC. The target of a move is the index the trigger has afterwards:
        // moving 0 to 2 takes A out, leaving BC, and puts it back at 2 for BCA. Dropping on
        // another trigger gives the dragged one that trigger's place. An add doesn't look for an
        // id already present, so ABCA is possible.
        install({letterTrigger('A'), letterTrigger('B'), letterTrigger('C')});
        row.operation(*manager);
        EXPECT_EQ(letterNames(manager->triggers().get()), row.names);
        EXPECT_EQ(listAnnouncements, row.changes);
        time.advance(300ms);
        // However many announcements a row makes, they share one evaluation, because a newer
        // request replaces the older. Without a change none is scheduled.
        EXPECT_EQ(passes.size(), row.changes > 0 ? 1u : 0u) << "one evaluation 0.3 s after the changes";
    }
    manager->removeTrigger(a);
    EXPECT_EQ(letterNames(manager->triggers().get()), "BC") << "every trigger of the id goes";
}

TEST_F(TriggersManagerTest, EveryChangeIsStoredAndTheFirstListIsNot) {
    // The extra spaces make the stored text differ from what the manager itself would write, so a
    // needless rewrite could be told from the original.
    const std::string spaced = "[ " + letterTrigger('A').encodedText() + " ]";
    defaults.set("MenuBarItemTriggers", plistDataOf(spaced));
    std::vector<PlistValue> writes;
    const Subscription recording = defaults.observe([&](const std::vector<DefaultsChange>& changes) {
        for (const DefaultsChange& change : changes) {
            if (change.key == "MenuBarItemTriggers" && change.newValue) writes.push_back(*change.newValue);
        }
    });
    // The manager made by the fixture read the defaults before the list was put there, so a new
    // one has to load it.
    manager = made();
    EXPECT_TRUE(manager->persistenceEnabled());
    EXPECT_EQ(letterNames(manager->triggers().get()), "A");
    time.advance(1s);
    EXPECT_THAT(writes, IsEmpty()) << "the first list is installed without a write";

    manager->setTriggers(manager->triggers().get());
    ASSERT_EQ(writes.size(), 1u) << "an equal assignment is stored all the same";
    // The spaces are gone: the list was encoded anew and not copied from the stored data.
    EXPECT_EQ(writes.back(), PlistValue(plistDataOf("[" + letterTrigger('A').encodedText() + "]")));
    manager->addTrigger(letterTrigger('B'));
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_EQ(letterNames(MenuBarItemTriggersManager::loadTriggers(defaults)), "AB");

    // Two ways to have persistence off: no choice made under the harness, or an explicit false
    // outside it.
    for (const bool underHarness : {true, false}) {
        setRunsUnderTestHarness(underHarness);
        manager = made(underHarness ? std::nullopt : std::optional(false));
        // Switched back straight after the construction. Persistence is still off below, which
        // shows that the manager settles the question when it is made.
        setRunsUnderTestHarness(false);
        EXPECT_FALSE(manager->persistenceEnabled());
        EXPECT_THAT(manager->triggers().get(), IsEmpty()) << "nothing read";
        manager->addTrigger(letterTrigger('C'));
        EXPECT_EQ(letterNames(MenuBarItemTriggersManager::loadTriggers(defaults)), "AB") << "nothing written";
    }
}

TEST_F(TriggersManagerTest, ATriggerHoldingANumberThatIsNotFiniteIsRefused) {
    install({letterTrigger('A'), letterTrigger('B')});
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        // Each of these is an A with one number that is NaN or infinite, placed in the main
        // condition, in an additional one or in the override of the settle time. The field
        // expected in the log is the first such number.
        MenuBarItemTrigger trigger;
        const char* field;
    } rows[] = {
        {letterTrigger('A', {cnd::BatteryBelow{std::nan("")}}), "percentage"},
        {letterTrigger('A', {cnd::NearLocation{1, -infinity, 5, ""}}), "longitude"},
        {[&] {
             MenuBarItemTrigger t = letterTrigger('A');
             t.additionalConditions = {{cnd::OnACPower{}}, {cnd::NearLocation{1, 2, infinity, ""}}};
             return t;
         }(),
         "radiusMeters"},
        {[&] {
             MenuBarItemTrigger t = letterTrigger('A');
             t.settleSecondsOverride = infinity;
             return t;
         }(),
         "settleSecondsOverride"},
    };
    // Takes away the lines logged so far, so that each row sees only its own two.
    loggedLines();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        EXPECT_FALSE(manager->updateTrigger(row.trigger));
        MenuBarItemTrigger added = row.trigger;
        // The new id makes this a real addition, and the refusal is then due to the number alone.
        // The name stays "A", so the second line differs from the first only in the id.
        added.id = letterTrigger('N').id;
        EXPECT_FALSE(manager->addTrigger(added));
        EXPECT_EQ(listAnnouncements, 0);
        const std::string line = std::string("ERROR Refused trigger \"A\" (") + row.trigger.id.string() + "): its " +
                                 row.field + " is not a finite number";
        const std::string addedLine = std::string("ERROR Refused trigger \"A\" (") + added.id.string() + "): its " +
                                      row.field + " is not a finite number";
        EXPECT_THAT(loggedLines(), ElementsAre(line, addedLine));
    }
    EXPECT_EQ(manager->triggers().get(), (std::vector{letterTrigger('A'), letterTrigger('B')}));
    // A single number that can't be encoded would keep the whole list from being saved, which is
    // why such triggers are kept out of it.
    EXPECT_EQ(letterNames(MenuBarItemTriggersManager::loadTriggers(defaults)), "AB") << "the list still saves";
}

// Assigning a whole list doesn't refuse the trigger as add and update do, so the trouble shows up
// when the list is encoded. Nothing is then written at all: the stored list isn't replaced by one
// without the bad trigger.
TEST_F(TriggersManagerTest, AListThatCannotBeEncodedLeavesTheStoredOneAsItWas) {
    install({letterTrigger('A')});
    const auto written = defaults.value("MenuBarItemTriggers");
    loggedLines();
    manager->setTriggers({letterTrigger('A', {cnd::BatteryBelow{std::nan("")}})});
    EXPECT_EQ(defaults.value("MenuBarItemTriggers"), written);
    EXPECT_EQ(loggedLines(), std::vector<std::string>{"ERROR Failed to encode menu bar item triggers"});
}

// Pending applies of removed or changed triggers are cancelled; the bookkeeping of triggers that are gone is
// pruned; the rest stays.
TEST_F(TriggersManagerTest, ChangeHandlingPrunesTheBookkeepingOfWhatIsGoneOrChanged) {
    install({letterTrigger('A'), letterTrigger('B'), letterTrigger('C')});
    const UUID a = letterTrigger('A').id, b = letterTrigger('B').id, c = letterTrigger('C').id;
    Bookkeeping& book = manager->bookkeeping();
    bool appliedA = false, appliedB = false, appliedC = false;
    // Fills the bookkeeping of all three alike, so any difference afterwards comes from the change
    // of the list. The applies sleep for 10 s and the clock stands still until the last checks, so
    // no evaluation interferes in between.
    for (const auto& [id, ran] : {std::pair{a, &appliedA}, std::pair{b, &appliedB}, std::pair{c, &appliedC}}) {
        book.pendingApplyTasks[id] = startTask(loop, sleepingApply(10s, *ran));
        book.pendingApplyActions[id] = {true, {"x"}};
        book.lastAppliedReveal[id] = true;
        book.lastAppliedItemIdentifiers[id] = {"x"};
        book.pendingMoveReveal[id] = false;
        book.pendingMoveItemIdentifiers[id] = {"x"};
        manager->setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(MenuBarItemTriggerRuntimeStatus::Case::failed), id);
    }
    MenuBarItemTrigger changedB = letterTrigger('B');
    changedB.notifyOnReveal = true;
    // A stays as it was, B changes in one option and C is dropped. The change costs B its pending
    // apply but not the record of what it applied last, while C loses everything.
    manager->setTriggers({letterTrigger('A'), changedB});
    EXPECT_FALSE(book.pendingApplyTasks.contains(b)) << "changed";
    EXPECT_FALSE(book.pendingApplyTasks.contains(c)) << "gone";
    EXPECT_FALSE(book.pendingApplyActions.contains(c));
    EXPECT_TRUE(book.pendingApplyTasks.contains(a));
    EXPECT_TRUE(book.lastAppliedReveal.contains(b)) << "a changed trigger keeps what it applied";
    EXPECT_FALSE(book.lastAppliedReveal.contains(c));
    EXPECT_FALSE(book.pendingMoveItemIdentifiers.contains(c));
    EXPECT_FALSE(manager->runtimeStatuses().get().contains(c));

    manager->setTriggers(manager->triggers().get());
    EXPECT_TRUE(book.pendingApplyTasks.contains(a)) << "an equal list keeps every pending apply";

    int statusAnnouncements = 0;
    const Subscription statuses = manager->runtimeStatuses().observe([&](const auto&) { ++statusAnnouncements; });
    manager->removeTrigger(a);
    EXPECT_FALSE(manager->runtimeStatuses().get().contains(a)) << "the pane stops showing it at once";
    EXPECT_FALSE(book.pendingApplyTasks.contains(a));
    EXPECT_FALSE(book.pendingApplyActions.contains(a));
    EXPECT_FALSE(book.lastAppliedItemIdentifiers.contains(a));
    // A lower bound only, since a removal may announce the statuses more than once.
    EXPECT_GE(statusAnnouncements, 1);
    // Long enough for all three sleeps to end. The flags that stay false show that the tasks were
    // cancelled and not merely dropped from the map.
    time.advance(10s);
    EXPECT_FALSE(appliedA);
    EXPECT_FALSE(appliedB);
    EXPECT_FALSE(appliedC);
}

TEST_F(TriggersManagerTest, ADelayedEvaluationIsReplacedByANewerOne) {
    // The first request would be due at 300 ms, but the second, made at 200 ms, moves the
    // evaluation to 500 ms. Nothing has run at 499 ms, one pass runs at 500 ms, and the extra
    // second shows that the first request never comes back.
    manager->scheduleEvaluation(300ms);
    time.advance(200ms);
    manager->scheduleEvaluation(300ms);
    time.advance(300ms - 1ms);
    EXPECT_THAT(passes, IsEmpty());
    time.advance(1ms);
    EXPECT_EQ(passes.size(), 1u);
    time.advance(1s);
    EXPECT_EQ(passes.size(), 1u);

    // A request made at the very moment the older one's sleep ends still cancels it.
    const auto replaceAfter = [](MenuBarItemTriggersManager& m) -> Task<void> {
        co_await sleep(300ms);
        m.scheduleEvaluation(1s);
    };
    // Started before the request, so that both sleeps end at the same 300 ms. The replacement then
    // asks for another second: the count stays at 1 here and reaches 2 only at 1.3 s.
    auto replacing = startTask(loop, replaceAfter(*manager));
    manager->scheduleEvaluation(300ms);
    time.advance(300ms);
    EXPECT_EQ(passes.size(), 1u);
    time.advance(1s);
    EXPECT_EQ(passes.size(), 2u);
}

TEST_F(TriggersManagerTest, TheSnapshotCarriesTheManagersOwnInputsAndTheFrontmostApplicationNow) {
    const SystemState state = manager->currentSystemState();
    EXPECT_EQ(state, manager->systemStateMonitor().state().get());

    const sim::Pid editor = launch("com.example.editor");
    world.activate(editor);
    settle();
    MenuBarItemTrigger frontmost = letterTrigger('F');
    // Placed among the additional conditions, so the search for a frontmost condition has to look
    // beyond the main one.
    frontmost.additionalConditions = {{cnd::FrontmostApp{"com.example.editor"}}};
    SystemState stale;
    stale.frontmostAppBundleID = "com.example.old";
    // A trigger that asks about the frontmost application is judged by the one in front now, not
    // by the one in the snapshot it was handed. For other triggers the snapshot comes back
    // unchanged, as the next check shows.
    EXPECT_EQ(manager->evaluationState(frontmost, stale).frontmostAppBundleID, "com.example.editor");
    EXPECT_EQ(manager->evaluationState(letterTrigger('R', {cnd::AppRunning{"com.example.editor"}}), stale), stale);
    EXPECT_TRUE(MenuBarItemTriggersManager::hasFrontmostAppCondition(frontmost));
    EXPECT_FALSE(MenuBarItemTriggersManager::hasFrontmostAppCondition(letterTrigger('R', {cnd::AppRunning{"x"}})));
}

TEST_F(TriggersManagerTest, SettleDelaysAndTheirLogText) {
    const auto withOverride = [](double seconds) {
        MenuBarItemTrigger trigger = letterTrigger('S', {cnd::BatteryBelow{5}});
        trigger.settleSecondsOverride = seconds;
        return trigger;
    };
    MenuBarItemTrigger batteryAndApp = letterTrigger('S', {cnd::FrontmostApp{"a"}});
    batteryAndApp.additionalConditions = {{cnd::BatteryBelow{5}}};
    MenuBarItemTrigger scriptAndRunning = letterTrigger('S', {cnd::AppRunning{"a"}});
    scriptAndRunning.additionalConditions = {{cnd::ScriptResult{}}};
    const struct {
        const char* what;
        MenuBarItemTrigger trigger;
        // With two conditions the longer delay counts, wherever it stands: battery gives 6 s over
        // the 1.5 s of frontmost, and script 2 s over the 0.5 s of a running application. An
        // override replaces even the 6 s of the battery condition. Negative and non-finite
        // overrides become no delay at all.
        Duration delay;
    } rows[] = {
        {"battery and frontmost", batteryAndApp, 6s},
        {"app running alone", letterTrigger('S', {cnd::AppRunning{"a"}}), 500ms},
        {"frontmost alone", letterTrigger('S', {cnd::FrontmostApp{"a"}}), 1500ms},
        {"script and running", scriptAndRunning, 2s},
        {"an image", letterTrigger('S', {cnd::ImageChanged{}}), 2s},
        {"any other", letterTrigger('S', {cnd::VPNActive{}}), 1s},
        {"override -3", withOverride(-3), 0s},
        {"override 0.25", withOverride(0.25), 250ms},
        {"override NaN", withOverride(std::nan("")), 0s},
        {"override infinity", withOverride(std::numeric_limits<double>::infinity()), 0s},
        {"override -infinity", withOverride(-std::numeric_limits<double>::infinity()), 0s},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(manager->settleDelay(row.trigger), row.delay) << row.what;
    }
    // Below ten seconds the text has three decimals, from ten on it has one.
    EXPECT_EQ(MenuBarItemTriggersManager::formattedSeconds(9.99), "9.990s");
    EXPECT_EQ(MenuBarItemTriggersManager::formattedSeconds(10), "10.0s");
    EXPECT_EQ(MenuBarItemTriggersManager::formattedSeconds(12), "12.0s");
    EXPECT_EQ(MenuBarItemTriggersManager::formattedSeconds(1.5), "1.500s");
}

TEST_F(TriggersManagerTest, AppliedAndPendingMovesCompareTheirItemsAsSets) {
    const UUID id = letterTrigger('A').id;
    Bookkeeping& book = manager->bookkeeping();
    EXPECT_FALSE(manager->isAlreadyApplied(true, {}, id));
    book.lastAppliedReveal[id] = true;
    // A recorded direction isn't enough: without a record of the items nothing counts as applied,
    // not even for an empty list of items.
    EXPECT_FALSE(manager->isAlreadyApplied(true, {}, id)) << "without items";
    book.lastAppliedItemIdentifiers[id] = {"a", "b"};
    // Order and repetition don't matter, so b, a, b matches the recorded a and b. A different
    // direction or a missing item does make a difference, as the next two checks show.
    EXPECT_TRUE(manager->isAlreadyApplied(true, {"b", "a", "b"}, id));
    EXPECT_FALSE(manager->isAlreadyApplied(false, {"a", "b"}, id));
    EXPECT_FALSE(manager->isAlreadyApplied(true, {"a"}, id));
    book.pendingMoveReveal[id] = false;
    book.pendingMoveItemIdentifiers[id] = {"c"};
    EXPECT_TRUE(manager->isMovePending(false, {"c"}, id));
    manager->clearPendingMove(id);
    EXPECT_FALSE(manager->isMovePending(false, {"c"}, id));

    bool applied = false;
    book.pendingApplyTasks[id] = startTask(loop, sleepingApply(1s, applied));
    book.pendingApplyActions[id] = {true, {"a"}};
    book.pendingMoveReveal[id] = true;
    // Forgets everything known about the trigger: the pending apply, the pending move and what was
    // applied last. The next evaluation then can't take its move for one already done.
    manager->resetAppliedState(id);
    EXPECT_TRUE(book.pendingApplyTasks.empty());
    EXPECT_TRUE(book.pendingApplyActions.empty());
    EXPECT_TRUE(book.pendingMoveReveal.empty());
    EXPECT_TRUE(book.lastAppliedReveal.empty());
    EXPECT_TRUE(book.lastAppliedItemIdentifiers.empty());
    time.advance(1s);
    // A task that is only released runs on, so an empty map alone would not prove that the apply
    // was cancelled.
    EXPECT_FALSE(applied);
}

// The first rule that fits decides: switched off, feature off, pending apply, pending move, then a
// stored failed, overridden, deferred or unavailable. After these comes the last applied
// direction, active for a reveal and idle for a hide. With nothing applied the conditions decide:
// pending if they hold and idle if not. A stored idle or active never decides, as it can be
// derived again.
TEST_F(TriggersManagerTest, TheStatusShownFollowsItsRulesInOrder) {
    using Case = MenuBarItemTriggerRuntimeStatus::Case;
    const auto of = [](Case status) { return MenuBarItemTriggerRuntimeStatus::of(status); };
    const auto overridden = MenuBarItemTriggerRuntimeStatus::overridden({"First", "Second"});
    struct Setup {
        bool enabled = true;
        // The default holds on the simulated Mac, while Charging, used in the last row, does not.
        TriggerCondition condition{cnd::OnACPower{}};
        bool pendingApply = false;
        // The value is the direction of the move. Its mere presence means moving, so false, a hide
        // under way, counts as much as true.
        std::optional<bool> pendingMove;
        std::optional<MenuBarItemTriggerRuntimeStatus> stored;
        std::optional<bool> lastApplied;
    };
    const struct {
        const char* what;
        Setup setup;
        MenuBarItemTriggerRuntimeStatus shown;
    } rows[] = {
        {"switched off, whatever else", {.enabled = false, .pendingApply = true, .stored = overridden}, of(Case::off)},
        {"a feature that is off", {.condition = {cnd::VPNActive{}}, .pendingApply = true}, of(Case::inactive)},
        {"settling over a stored failure", {.pendingApply = true, .stored = of(Case::failed)}, of(Case::settling)},
        {"moving", {.pendingMove = false, .stored = of(Case::failed)}, of(Case::moving)},
        {"a stored failure", {.stored = of(Case::failed), .lastApplied = true}, of(Case::failed)},
        {"stored overridden", {.stored = overridden}, overridden},
        {"stored deferred", {.stored = of(Case::deferred)}, of(Case::deferred)},
        {"stored unavailable", {.stored = of(Case::unavailable)}, of(Case::unavailable)},
        {"applied reveal", {.lastApplied = true}, of(Case::active)},
        {"applied hide although the conditions hold", {.lastApplied = false}, of(Case::idle)},
        {"a stored idle passed over", {.stored = of(Case::idle)}, of(Case::pending)},
        {"a stored active passed over", {.condition = {cnd::Charging{}}, .stored = of(Case::active)}, of(Case::idle)},
    };
    bool neverRuns = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MenuBarItemTrigger trigger = letterTrigger('T', row.setup.condition);
        trigger.isEnabled = row.setup.enabled;
        // Comes before the bookkeeping is filled, because the clock moves here and the evaluation
        // that runs could disturb prepared entries.
        install({trigger});
        Bookkeeping& book = manager->bookkeeping();
        // The task holds a reference to a local of this test. Removing the trigger at the end of
        // the row cancels it; otherwise the fixture's destructor, which moves the clock by an
        // hour, would let it write after the local is gone.
        if (row.setup.pendingApply) book.pendingApplyTasks[trigger.id] = startTask(loop, sleepingApply(1h, neverRuns));
        if (row.setup.pendingMove) book.pendingMoveReveal[trigger.id] = *row.setup.pendingMove;
        if (row.setup.stored) manager->setRuntimeStatus(*row.setup.stored, trigger.id);
        if (row.setup.lastApplied) book.lastAppliedReveal[trigger.id] = *row.setup.lastApplied;
        EXPECT_EQ(manager->runtimeStatus(trigger), row.shown);
        // Every row's trigger has one id: the next row finds neither its bookkeeping nor its stored status.
        manager->removeTrigger(trigger.id);
    }
}

TEST_F(TriggersManagerTest, StatusesAreStoredOnlyWhenTheyChange) {
    const MenuBarItemTrigger trigger = letterTrigger('A');
    install({trigger});
    int announcements = 0;
    const Subscription statuses = manager->runtimeStatuses().observe([&](const auto&) { ++announcements; });
    manager->setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::overridden({"B", "C"}), trigger.id);
    // Equal to the stored status, so it is not announced again.
    manager->setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::overridden({"B", "C"}), trigger.id);
    EXPECT_EQ(announcements, 1);
    manager->setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::overridden({"C", "B"}), trigger.id);
    EXPECT_EQ(announcements, 2) << "the same names in another order";

    // This is also what the rules derive for A: enabled, nothing applied or in progress, and its
    // condition holds. The refresh below therefore has nothing to change.
    manager->setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(MenuBarItemTriggerRuntimeStatus::Case::pending),
                              trigger.id);
    announcements = 0;
    manager->refreshRuntimeStatus(trigger.id);
    EXPECT_EQ(announcements, 0) << "the derived status equals the stored one";
    const UUID gone = letterTrigger('G').id;
    // G was never in the list, but a status can be set for its id all the same. Refreshing an id
    // without a trigger erases the entry.
    manager->setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(MenuBarItemTriggerRuntimeStatus::Case::failed), gone);
    manager->refreshRuntimeStatus(gone);
    EXPECT_FALSE(manager->runtimeStatuses().get().contains(gone));
    announcements = 0;
    manager->refreshRuntimeStatus(gone);
    EXPECT_EQ(announcements, 1) << "told also when there was no entry";
}

TEST_F(TriggersManagerTest, TheFirstConditionWhoseFeatureIsOffDecides) {
    // The first condition becomes the main one and the rest the additional ones, so the list must
    // not be empty.
    const auto with = [](std::vector<TriggerCondition> conditions) {
        MenuBarItemTrigger trigger = letterTrigger('F', conditions.front());
        trigger.additionalConditions.assign(conditions.begin() + 1, conditions.end());
        return trigger;
    };
    // Power and battery conditions need no feature. The inversion, the notification and the
    // combinator are set as well, to show that they ask for none either.
    MenuBarItemTrigger batteryAndPower = with({{cnd::Charging{}}, {cnd::BatteryBelow{5}}, {cnd::OnBatteryPower{}}});
    batteryAndPower.invert = true;
    batteryAndPower.notifyOnReveal = true;
    batteryAndPower.combinator = TriggerCombinator::any;
    // The only condition with a feature comes last, so all of them have to be looked at.
    const MenuBarItemTrigger vpnSecond = with({{cnd::OnACPower{}}, {cnd::Charging{}}, {cnd::VPNActive{}}});
    const MenuBarItemTrigger wifiAndBattery = with({{cnd::WifiSSID{"Home"}}, {cnd::BatteryBelow{5}}});
    TriggerFeatureFlagsManager& flags = manager->featureFlags();
    EXPECT_TRUE(manager->isFeatureEnabled(batteryAndPower)) << "every feature off";
    EXPECT_FALSE(manager->isFeatureEnabled(vpnSecond));
    EXPECT_FALSE(manager->isFeatureEnabled(wifiAndBattery));
    flags.setEnabled(true, TriggerFeature::vpn);
    EXPECT_TRUE(manager->isFeatureEnabled(vpnSecond));
    flags.setEnabled(true, TriggerFeature::wifiSSID);
    EXPECT_TRUE(manager->isFeatureEnabled(wifiAndBattery));
    // Replaces the whole set of enabled features instead of adding to it. That switches VPN off
    // again, and vpnSecond is refused once more.
    flags.setEnabledRawValues({"compoundConditions", "advancedOptions", "invertAction"});
    EXPECT_TRUE(manager->isFeatureEnabled(batteryAndPower)) << "the editor's options gate nothing";
    EXPECT_FALSE(manager->isFeatureEnabled(vpnSecond));

    // Conditions of one family share a feature: every drive and volume condition needs
    // externalDrive, camera and microphone both need recordingDevices, and low power mode goes
    // with energyMode. The values inside a condition play no part, so most are left at their
    // defaults.
    const struct {
        TriggerCondition condition;
        std::optional<TriggerFeature> feature;
    } table[] = {
        {{cnd::BatteryAtOrAbove{1}}, std::nullopt},
        {{cnd::OnACPower{}}, std::nullopt},
        {{cnd::FrontmostApp{}}, TriggerFeature::frontmostApp},
        {{cnd::AppRunning{}}, TriggerFeature::appRunning},
        {{cnd::NetworkConnected{}}, TriggerFeature::network},
        {{cnd::BluetoothConnected{}}, TriggerFeature::bluetooth},
        {{cnd::AudioOutput{}}, TriggerFeature::audioOutput},
        {{cnd::ExternalDisplayConnected{}}, TriggerFeature::display},
        {{cnd::ExternalDriveConnected{}}, TriggerFeature::externalDrive},
        {{cnd::RemovableDriveConnected{}}, TriggerFeature::externalDrive},
        {{cnd::NetworkVolumeConnected{}}, TriggerFeature::externalDrive},
        {{cnd::ExternalVolumeNamed{}}, TriggerFeature::externalDrive},
        {{cnd::ExternalVolumeUUID{}}, TriggerFeature::externalDrive},
        {{cnd::Schedule{}}, TriggerFeature::schedule},
        {{cnd::WeeklySchedule{}}, TriggerFeature::schedule},
        {{cnd::FocusActive{}}, TriggerFeature::focusMode},
        {{cnd::FocusMode{}}, TriggerFeature::focusMode},
        {{cnd::NearLocation{}}, TriggerFeature::location},
        {{cnd::EnergyMode{}}, TriggerFeature::energyMode},
        {{cnd::LowPowerMode{}}, TriggerFeature::energyMode},
        {{cnd::ThermalPressure{}}, TriggerFeature::thermalPressure},
        {{cnd::CameraInUse{}}, TriggerFeature::recordingDevices},
        {{cnd::MicrophoneInUse{}}, TriggerFeature::recordingDevices},
        {{cnd::ScriptResult{}}, TriggerFeature::scriptResult},
        {{cnd::ImageChanged{}}, TriggerFeature::imageComparison},
        {{cnd::ItemSeekingAttention{}}, TriggerFeature::attentionSeeking},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.condition.requiredFeature(), row.feature) << row.condition.caseName();
    }
}

// Removing a trigger cancels its pending apply, but destroying the manager does not. Code started
// for a trigger can therefore still run when the manager has gone and must not count on it being
// there.
TEST_F(TriggersManagerTest, TeardownLetsTheTasksRunOn) {
    bool applied = false;
    manager->bookkeeping().pendingApplyTasks[letterTrigger('A').id] = startTask(loop, sleepingApply(1s, applied));
    manager->scheduleEvaluation(300ms);
    passObserver.cancel();
    listObserver.cancel();
    manager.reset();
    // Passes the 300 ms of the scheduled evaluation as well as the 1 s of the apply, so both fall
    // due without a manager.
    time.advance(1s);
    EXPECT_TRUE(applied) << "released, not cancelled";
}

}  // namespace
}  // namespace vell::test
