/*
 * Tests the two repairs that rebuild the hidden divider: one for a section that stays collapsed
 * over several cache passes, one for a divider that stays parked off screen over several
 * saved-layout applies. Each repair counts authoritative reports within an episode, rebuilds once
 * when its threshold is reached, and stays quiet until the episode ends. A rebuild picks the
 * stored position, writes a warning and schedules a cache pass a tenth of a second later. The last
 * tests cover the neighbouring count of failed divider lookups, which starts over when Control
 * Center is relaunched.
 */
#include "Platform/StatusBar/StatusItemDefaults.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/Cache/ControlItemLookupHealth.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ControlItems/HiddenControlItemRepair.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/ItemManager/CachePassFixture.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Evidence = ParkedHiddenDividerEvidence;

// The middle part of the stored key. The value is read back below under `NSStatusItem Preferred
// Position` followed by the divider's name.
constexpr std::string_view kPosition = "Preferred Position";
const std::string kKeep = " and keeping its stored position (the bar holds managed items)";
const std::string kCollapsed = "WARNING Hidden section remained collapsed for 3 authoritative cache passes; rebuilding H_ctrl";
const Evidence kRefusal{Evidence::RefusedApply{"applySavedLayout"}};

// The options are matched as one whole line, so a follow-up pass that changed any of them would
// fail. Only the cooldown option differs between the two repairs.
std::string followUpLine(bool bypassSavedLayoutCooldown) {
    return "DEBUG cacheItemsRegardless: entering (skipRecentMoveCheck=true, hasCurrentItemWindowIDs=false, resolveSourcePID=true, "
           "reuseCachedIdentities=false, skipSavedLayoutApply=false, suppressAutomaticMoves=false, "
           "suppressSavedOrderPersistence=false, bypassSavedLayoutCooldown=" +
           std::string(bypassSavedLayoutCooldown ? "true" : "false") + ", forcePersistSavedOrder=false)";
}

// The dividers of the default MacBook's bar, and the positions stored for them.
class HiddenControlItemRepairTest : public CachePassTest {
protected:
    // The follow-up passes of the rebuilds run before the manager goes.
    ~HiddenControlItemRepairTest() override {
        time.advance(100ms);
        settle();
    }

    // Reads the dividers' windows at the time of the call, so after a rebuild it returns the new
    // ones. The hidden divider must have a window, since its result is dereferenced unchecked.
    // Pairs resolved by identity count as authoritative; those from frame correlation are
    // provisional.
    ControlItemPair dividers(ControlItemPair::Resolution resolution = ControlItemPair::Resolution::identity) {
        return {*reader.ownWindow(dividerWindow(MenuBarSectionName::hidden)),
                reader.ownWindow(dividerWindow(MenuBarSectionName::alwaysHidden)), resolution};
    }
    // The hidden divider parked far left of every screen.
    ControlItemPair parked() {
        ControlItemPair pair = dividers();
        // The right edge lies at -20000 + 10 = -19990, well outside the one display that
        // displays() reports.
        pair.hidden.bounds = makeRect(-20000, 0, 10, 24);
        return pair;
    }
    std::vector<Rect> displays() { return {platform.windowServer().displayBounds(builtIn)}; }

    // Reports one pass in which the section is out of order; the first argument is true when it is
    // in order. The result tells whether this pass rebuilt the divider. Five managed items are
    // enough for a sound stored position to be kept.
    bool collapsed(std::int64_t managedItems = 5) {
        return maintenance.repairCollapsedHiddenControlItem(false, dividers(), managedItems);
    }
    bool parkedReport(const Evidence& evidence, const ControlItemPair& pair) {
        return maintenance.repairParkedHiddenControlItem(evidence, pair, displays(), 5);
    }
    void store(std::optional<double> visible, std::optional<double> hidden, std::optional<double> alwaysHidden) {
        StatusItemDefaults& stored = platform.statusItemDefaults();
        stored.setNumber(kPosition, "Vell.ControlItem.Visible", visible);
        stored.setNumber(kPosition, "Vell.ControlItem.Hidden", hidden);
        stored.setNumber(kPosition, "Vell.ControlItem.AlwaysHidden", alwaysHidden);
    }
    // Reads through the command-line tool and not through the platform object, so the value must
    // really have reached the defaults. The tool ends its output with a newline, hence the "1\n"
    // in the expectations.
    std::string storedHiddenPosition() const {
        return runTool("defaults", {"read", "com.dravik.Vell", "NSStatusItem Preferred Position Vell.ControlItem.Hidden"})
            .out;
    }
    // The rebuilds' WARNING lines, which the system log keeps at its error level.
    std::vector<std::string> warnings() {
        std::vector<std::string> lines;
        for (std::string& line : logLines.sinceLastLook()) {
            // The prefix "ERROR " is six characters long. Lines of other levels are dropped, and
            // as each look consumes the log, a later call cannot bring them back.
            if (line.starts_with("ERROR ")) lines.push_back("WARNING " + line.substr(6));
        }
        return lines;
    }

    // The control items' upkeep, whose repairs these are.
    ControlItemMaintenance& maintenance = manager.controlItemMaintenance();
};

TEST_F(HiddenControlItemRepairTest, ACollapseIsRepairedOnTheThirdAuthoritativePassOncePerEpisode) {
    const WindowID original = dividerWindow(MenuBarSectionName::hidden);
    // The first two passes bring the count to 1 and 2. The two provisional passes that follow
    // leave it there, even the one that reports the section in order, so the next authoritative
    // pass is the third.
    EXPECT_FALSE(collapsed());
    EXPECT_FALSE(collapsed());
    EXPECT_FALSE(maintenance.repairCollapsedHiddenControlItem(false, dividers(ControlItemPair::Resolution::axFrameCorrelation), 5));
    EXPECT_FALSE(maintenance.repairCollapsedHiddenControlItem(true, dividers(ControlItemPair::Resolution::axFrameCorrelation), 5));
    EXPECT_THAT(warnings(), IsEmpty());

    // The line's count of 3 shows that a provisional pass neither counts nor resets.
    EXPECT_TRUE(collapsed());
    settle();
    EXPECT_THAT(warnings(), ElementsAre(kCollapsed + kKeep));
    // A rebuild replaces the divider's window, so window numbers read earlier are out of date
    // after it.
    EXPECT_NE(dividerWindow(MenuBarSectionName::hidden), original);

    EXPECT_FALSE(collapsed()) << "once per episode";
    EXPECT_FALSE(collapsed()) << "once per episode";

    // An authoritative report of a section in order ends the episode. The count then runs 1, 2, 3
    // again and the third pass rebuilds once more.
    EXPECT_FALSE(maintenance.repairCollapsedHiddenControlItem(true, dividers(), 5));
    EXPECT_FALSE(collapsed()) << "a section in order starts the count afresh";
    EXPECT_FALSE(collapsed());
    EXPECT_TRUE(collapsed());
}

TEST_F(HiddenControlItemRepairTest, TheRebuiltDividerTakesItsRepairedOrSeededPositionOrKeepsItsOwn) {
    struct Case {
        std::string name;
        std::optional<double> visible, hidden, alwaysHidden;
        std::int64_t managedItems;
        std::string wording;
        std::string stored;
    };
    // In the second row the hidden divider sits on the visible one at 0, so it moves to the
    // midpoint (0 + 4) / 2 = 2. In the last row the stored and the seeded position are both 1, so
    // only the wording shows that the position was seeded.
    const std::vector<Case> cases = {
        {"consistent", 0, 1, 2, 5, kKeep, "1\n"},
        {"between its neighbours", 0, 0, 4, 5,
         " at a repaired position (2.0); the stored one ordered H_ctrl outside its neighbours", "2\n"},
        {"an empty bar", 0, 1, 2, 0, " at its seeded position (1.0)", "1\n"},
    };
    for (const Case& c : cases) {
        // Ends the previous row's episode. Without it the repair would count as done and the later
        // rows would never rebuild.
        maintenance.repairCollapsedHiddenControlItem(true, dividers(), c.managedItems);
        store(c.visible, c.hidden, c.alwaysHidden);
        collapsed(c.managedItems);
        collapsed(c.managedItems);
        EXPECT_TRUE(collapsed(c.managedItems)) << c.name;
        settle();
        EXPECT_THAT(warnings(), ElementsAre(kCollapsed + c.wording)) << c.name;
        EXPECT_EQ(storedHiddenPosition(), c.stored) << c.name;
    }
}

TEST_F(HiddenControlItemRepairTest, AFollowUpPassRunsATenthOfASecondAfterARebuild) {
    struct Case {
        std::string name;
        std::function<void()> rebuild;
        bool bypassesCooldown;
    };
    const std::vector<Case> cases = {
        {"collapse",
         [&] {
             for (int pass = 0; pass < 3; ++pass) collapsed();
         },
         false},
        {"parked",
         [&] {
             for (int apply = 0; apply < 2; ++apply) parkedReport(kRefusal, parked());
             // The rebuilt divider's old window is gone from the follow-up's reading; without a saved order no
             // saved-layout apply takes that pass over.
             manager.layoutStore().savedSectionOrder().set({});
         },
         true},
    };
    for (const Case& c : cases) {
        const std::int64_t cycles = manager.cachePipeline().completedCacheCycles().get();
        c.rebuild();
        // Throws away the rebuild's own lines, so the next look covers only the 99 milliseconds
        // that follow.
        logLines.sinceLastLook();
        // Stopping one millisecond short and then adding it fixes the delay at 100 milliseconds:
        // no pass at 99, one at 100.
        time.advance(99ms);
        settle();
        EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("cacheItemsRegardless: entering")))) << c.name;
        time.advance(1ms);
        settle();
        EXPECT_THAT(logLines.sinceLastLook(), Contains(followUpLine(c.bypassesCooldown))) << c.name;
        // The count of finished cycles rises by one, so the rebuild led to a single pass, and that
        // pass ran to its end.
        EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), cycles + 1) << c.name;
    }
}

// Takes the place of a real cache pass. It finishes without waiting for anything, as the test
// needs only the options the pass was asked for.
Task<void> nothingMore() { co_return; }

TEST_F(HiddenControlItemRepairTest, AFollowUpPassEndsWithTheUpkeepThatStartedIt) {
    const auto started = managers->sharedCollaborators();
    // The upkeep under test is built by hand and not taken from the manager, so that the test can
    // destroy it while a follow-up is still due. The lookups refer to the local `started`, which
    // therefore has to outlive it.
    const ControlItemDiscovery discovery{{
        .reader = reader,
        .log = DiagLog("MenuBarItemManager"),
        .sections = [&]() -> SectionControlItems* { return &started->sections; },
        .spacers = [&] { return started->spacers; },
        .isAlwaysHiddenSectionEnabled = [] { return true; },
    }};
    std::vector<CacheOptions> passes;
    const auto makeUpkeep = [&] {
        return std::make_unique<ControlItemMaintenance>(ControlItemMaintenance::Dependencies{
            .platform = platform,
            .reader = reader,
            .log = DiagLog("MenuBarItemManager"),
            .discovery = discovery,
            .isDraggingMenuBarItem = [] { return false; },
            .cacheItems = [&](CacheOptions options) {
                passes.push_back(options);
                return nothingMore();
            },
        });
    };
    // Three collapsed passes and two parked applies reach both thresholds, so one call causes one
    // rebuild of each kind, the collapse first.
    const auto rebuildTwice = [&](ControlItemMaintenance& upkeep) {
        for (int pass = 0; pass < 3; ++pass) upkeep.repairCollapsedHiddenControlItem(false, dividers(), 5);
        for (int apply = 0; apply < 2; ++apply) upkeep.repairParkedHiddenControlItem(kRefusal, parked(), displays(), 5);
    };

    auto upkeep = makeUpkeep();
    rebuildTwice(*upkeep);
    time.advance(100ms);
    settle();
    // Guards the indexing below. The passes come in the order of their rebuilds, and only the one
    // after the parked repair bypasses the cooldown.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_FALSE(passes[0].bypassSavedLayoutCooldown);
    EXPECT_TRUE(passes[1].bypassSavedLayoutCooldown);

    // The new upkeep has counts of its own, so the episodes finished by the first one do not hold
    // it back.
    upkeep = makeUpkeep();
    rebuildTwice(*upkeep);
    // Destroyed before the 100 milliseconds are over, while the follow-ups are still waiting. The
    // number of passes must stay at the 2 from before.
    upkeep.reset();
    time.advance(100ms);
    settle();
    EXPECT_EQ(passes.size(), 2u) << "an upkeep that is gone starts no pass";
    EXPECT_THAT(warnings(), Contains(HasSubstr("rebuilding H_ctrl")));
}

TEST_F(HiddenControlItemRepairTest, AParkedDividerIsRepairedOnTheSecondAuthoritativeApplyOncePerEpisode) {
    const Evidence mismatch{Evidence::BoundaryMismatch{3}};
    // Counts 1. The empty mismatch after it ends the episode, so the next report is again the
    // first; the divider on screen then ends that one too.
    EXPECT_FALSE(parkedReport(mismatch, parked()));
    EXPECT_FALSE(parkedReport(Evidence{Evidence::BoundaryMismatch{0}}, parked()));
    EXPECT_FALSE(parkedReport(mismatch, parked())) << "no mismatch ends the episode";
    EXPECT_FALSE(parkedReport(mismatch, dividers()));

    EXPECT_FALSE(parkedReport(mismatch, parked())) << "a divider on a screen ends the episode";
    // A refused apply and a boundary mismatch feed the same count, so this is the second report.
    // The warning names the evidence of the report that set off the rebuild, here the refusal.
    EXPECT_TRUE(parkedReport(kRefusal, parked()));
    EXPECT_FALSE(parkedReport(mismatch, parked()));
    settle();

    EXPECT_THAT(warnings(), ElementsAre("WARNING H_ctrl remained parked through 2 authoritative applies (refused "
                                        "applySavedLayout apply); rebuilding it" + kKeep));
    // Closes the episode by hand. Two more mismatches are then enough for another rebuild, whose
    // warning gives the size of the latest mismatch, 3.
    maintenance.resetParkedHiddenDividerMismatch();
    EXPECT_FALSE(parkedReport(mismatch, parked()));
    EXPECT_TRUE(parkedReport(mismatch, parked()));
    settle();
    EXPECT_THAT(warnings(), ElementsAre("WARNING H_ctrl remained parked through 2 authoritative applies (3-item "
                                        "boundary mismatch); rebuilding it" + kKeep));
}

TEST_F(HiddenControlItemRepairTest, WithoutTheHiddenSectionARepairKeepsItsEpisodeOpen) {
    const ControlItemPair pair = dividers();
    const ControlItemPair parkedPair = parked();
    // Goes through both thresholds, yet each attempt must fail. A failed attempt keeps its count
    // and does not mark the episode as repaired.
    const auto tryBoth = [&] {
        for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(maintenance.repairCollapsedHiddenControlItem(false, pair, 5));
        for (int apply = 0; apply < 2; ++apply) EXPECT_FALSE(parkedReport(kRefusal, parkedPair));
    };
    // The section can be missing in two ways, and both are tried: no collaborators at all, then
    // collaborators without a menu bar manager.
    manager.useCollaborators(nullptr);
    tryBoth();
    manager.useCollaborators(managers->sharedCollaborators());
    managers->setMenuBarManager(nullptr);
    tryBoth();
    EXPECT_THAT(warnings(), IsEmpty());

    // With the section back, the open episodes go on counting and rebuild at once.
    managers->installDividers();
    settle();
    EXPECT_TRUE(maintenance.repairCollapsedHiddenControlItem(false, dividers(), 5));
    EXPECT_TRUE(parkedReport(kRefusal, parked()));
    settle();
    // The failed attempts add up: 3 + 3 collapsed passes and this one make 7, and 2 + 2 parked
    // applies and this one make 5.
    EXPECT_THAT(warnings(),
                ElementsAre(HasSubstr("WARNING Hidden section remained collapsed for 7 authoritative cache passes"),
                            HasSubstr("WARNING H_ctrl remained parked through 5 authoritative applies")));
}

TEST_F(HiddenControlItemRepairTest, ARelaunchedControlCenterStartsTheLookupFailuresAfresh) {
    // A first pass that finds the dividers records which run of Control Center was seen. Without
    // that record the later relaunch would look like a first sighting.
    pass();
    const sim::Pid controlCenter = world.processWithBundleIdentifier("com.apple.controlcenter")->pid;
    ASSERT_TRUE(manager.cachePipeline().controlItemLookupHealth().lastObservedControlCenter());
    EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().lastObservedControlCenter()->pid, controlCenter);
    // Without the menu bar manager the passes no longer find the dividers. The failures and the
    // recorded rebuild give the relaunch something to clear.
    managers->setMenuBarManager(nullptr);
    for (int failure = 0; failure < 3; ++failure) pass();
    manager.cachePipeline().controlItemLookupHealth().recordRebuild();

    time.advance(1s);
    // The pass after the relaunch also misses the dividers, yet the streak stays at 0 because the
    // new process has only just started.
    const sim::Pid relaunched = world.relaunch(controlCenter);
    pass();

    EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().lookupFailureStreak(), 0) << "reset by the relaunch; a miss so soon after it "
                                                                  "does not count";
    EXPECT_FALSE(manager.cachePipeline().controlItemLookupHealth().didRebuildForCurrentFailureEpisode());
    ASSERT_TRUE(manager.cachePipeline().controlItemLookupHealth().lastObservedControlCenter());
    EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().lastObservedControlCenter()->pid, relaunched);

    // Twenty seconds on, the new run no longer excuses a miss, so the next one counts as the first
    // of a new streak.
    time.advance(20s);
    pass();
    EXPECT_EQ(manager.cachePipeline().controlItemLookupHealth().lookupFailureStreak(), 1);
}

using ControlCenterRelaunchTest = VirtualTimeFixture;

// Checks the comparison of two runs together with its effect on the lookup health. A run is a
// process identifier plus a launch time, so identifier 100 launched one second later counts as
// another run.
TEST_F(ControlCenterRelaunchTest, OnlyAnotherRunAfterOneSeenIsARelaunchWhichStartsTheLookupFailuresAfresh) {
    const WallInstant launched{std::chrono::seconds(1000)};
    const ProcessGeneration first{100, launched};
    struct Case {
        std::string name;
        std::optional<ProcessGeneration> current, previous;
        bool relaunched;
    };
    const std::vector<Case> cases = {
        {"never seen", std::nullopt, std::nullopt, false},
        {"seen for the first time", first, std::nullopt, false},
        {"the same run", first, first, false},
        {"another process", ProcessGeneration{101, launched}, first, true},
        {"the same identifier launched again", ProcessGeneration{100, launched + 1s}, first, true},
        {"gone", std::nullopt, first, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlItemLookupHealth::hasControlCenterRelaunched(c.current, c.previous), c.relaunched) << c.name;

        // Each row gets a fresh state with the previous run on record, four misses and a rebuild.
        // A relaunch must clear the streak, the rebuild mark and the back-off together; otherwise
        // all three must remain, with the streak still at 4.
        ControlItemLookupHealth health;
        health.recordFound(true, c.previous);
        for (int miss = 0; miss < 4; ++miss) health.countMiss();
        health.recordRebuild();
        health.checkControlCenterRelaunch(c.current);
        EXPECT_EQ(health.lookupFailureStreak(), c.relaunched ? 0 : 4) << c.name;
        EXPECT_EQ(health.didRebuildForCurrentFailureEpisode(), !c.relaunched) << c.name;
        EXPECT_EQ(health.isInLookupBackoff(), !c.relaunched) << c.name << ": a relaunch ends the back-off too";
        EXPECT_EQ(health.lastObservedControlCenter(), c.current ? c.current : c.previous) << c.name;
    }
}

}  // namespace
}  // namespace vell::test
