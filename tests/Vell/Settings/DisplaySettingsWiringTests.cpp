/*
 * Checks what happens around the per-display settings: set-up, screen changes, the question before
 * a relaunch, and the settling period of the item manager. A changed offset or active display
 * starts a reaction that may ask first, then hands the rounded offset to the spacing manager and
 * records the display it was applied for. The recorded display decides whether a later screen
 * change applies anything. Time is moved by hand, so a test must advance it past the one-second
 * delay and then settle before it looks. The system spacing expected is 16 plus the offset, so an
 * offset of 2 gives 18.
 */
#include "Vell/ItemManager/StartupSettling.h"
#include "tests/Vell/Settings/DisplaySettingsFixture.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using ::testing::Not;

class DisplaySettingsWiringTest : public test::DisplaySettingsTest {
protected:
    // Stores `offset` for the active display as the settings pane would, which starts the spacing reaction.
    void changeOffset(double offset) {
        // Works on a copy of the current configurations, so the entries of other displays and the
        // remaining fields of this one go back unchanged.
        DisplayConfigurations updated = manager->configurations();
        updated[uuidOf(builtIn)].itemSpacingOffset = offset;
        manager->setConfigurations(updated);
        // Lets the reaction run to its end, including an alert and its prepared answer, so callers
        // can check the outcome directly.
        settle();
    }
    // Counts offsets that reached the spacing manager. A declined change adds nothing, which is
    // how the tests tell declining from applying.
    std::size_t reactions() const { return spacingManager.appliedOffsets.size(); }
    std::optional<std::int64_t> systemSpacing() { return systemDefaults.integerValue("NSStatusItemSpacing"); }
};

TEST_F(DisplaySettingsWiringTest, SetUpRegistersTheConnectedDisplaysAndSeedsTheSpacingManagerRounded) {
    struct Case {
        double stored;
        int handedOver;
    };
    // Halves are rounded away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, while 2.4
    // goes down to 2.
    for (const Case rounding : {Case{2.5, 3}, Case{-2.5, -3}, Case{2.4, 2}}) {
        DisplayZelBarConfiguration entry;
        entry.itemSpacingOffset = rounding.stored;
        // Has to be stored before the set-up, since the spacing manager's offset is seeded while
        // the manager is being set up.
        defaults.set("DisplayZelBarConfigurations", encodeDisplayConfigurations({{uuidOf(builtIn), entry}}));
        setUpManager();
        EXPECT_EQ(spacingManager.offset, rounding.handedOver) << rounding.stored;
        EXPECT_THAT(logged(), Contains("DEBUG Seeded spacingManager.offset=" + std::to_string(rounding.handedOver) +
                                       " from the active display at setup"));
    }
    EXPECT_EQ(manager->knownDisplays(), (KnownDisplays{{uuidOf(builtIn), {"Built-in Retina Display", true}}}));
}

TEST_F(DisplaySettingsWiringTest, SetUpRecordsTheActiveDisplayWhenItsOffsetIsAlreadyApplied) {
    // Both keys hold 16, the spacing that belongs to offset 0. The entry stored below leaves the
    // offset out, which counts as 0, so nothing is left to apply and the display is recorded
    // without a question.
    systemDefaults.set("NSStatusItemSpacing", std::int64_t{16});
    systemDefaults.set("NSStatusItemSelectionPadding", std::int64_t{16});
    storeConfigurations(R"({")" + uuidOf(builtIn) + R"(":{"useZelBar":false,"zelBarLocation":0,"alwaysShowHiddenItems":false}})");
    setUpManager();
    EXPECT_EQ(manager->lastAppliedActiveDisplayUUID(), uuidOf(builtIn));
    EXPECT_THAT(alertsShown, IsEmpty());
}

TEST_F(DisplaySettingsWiringTest, ABurstOfScreenChangesGivesOneReactionOneSecondAfterTheLast) {
    defaults.set("ConfirmSpacingRelaunch", false);
    setUpManager();
    logged();
    const std::size_t before = reactions();

    // The first change starts the one-second wait. The changes made 500 ms later start it again,
    // so the reaction is due 1500 ms after this line and not after 1000.
    const DisplayID external = world.attachDisplay(plainDisplay());
    time.advance(500ms);
    world.setActiveMenuBarDisplay(external);
    // Attaching and detaching at once causes screen changes but leaves the set of displays as it
    // was.
    world.detachDisplay(world.attachDisplay(plainDisplay()));
    time.advance(999ms);
    // 999 ms after the last change and 1499 ms after the first, nothing may have run yet.
    EXPECT_THAT(logged(), IsEmpty());
    time.advance(1ms);
    settle();
    // Registering the new display has already reacted to the new active display and recorded it.
    // The screen change that follows finds it unchanged and skips, so the two together make one
    // reaction.
    EXPECT_THAT(logged(), ElementsAre("INFO Screen parameters changed — 2 screen(s) connected",
                                      "INFO Active menu bar display unchanged (" + uuidOf(external) +
                                          "); skipping spacing apply"));
    EXPECT_TRUE(manager->knownDisplays().contains(uuidOf(external)));
    EXPECT_TRUE(manager->storedConfiguration(uuidOf(external)));
    EXPECT_EQ(reactions(), before + 1) << "the registration's own reaction, for the new active display";

    // This time no display is new, so no registration reacts first. The screen change itself sees
    // another active display and applies, which is why the line about skipping is absent.
    world.setActiveMenuBarDisplay(builtIn);
    world.detachDisplay(external);
    time.advance(1s);
    settle();
    EXPECT_THAT(logged(), ElementsAre("INFO Screen parameters changed — 1 screen(s) connected"));
    EXPECT_EQ(reactions(), before + 2) << "the active display changed back";
}

TEST_F(DisplaySettingsWiringTest, AScreenChangeThatKeepsTheActiveDisplayDoesNotApply) {
    defaults.set("ConfirmSpacingRelaunch", false);
    setUpManager();
    logged();
    const std::size_t before = reactions();
    // A screen change by itself is no reason to apply; the active display has to differ from the
    // one recorded.
    world.detachDisplay(world.attachDisplay(plainDisplay()));
    time.advance(1s);
    settle();
    EXPECT_THAT(logged(), Contains("INFO Active menu bar display unchanged (" + uuidOf(builtIn) +
                                   "); skipping spacing apply"));
    EXPECT_EQ(reactions(), before);
}

TEST_F(DisplaySettingsWiringTest, NoAlertWhenNothingWouldBeRelaunchedOrAskingIsNotWanted) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Four separate reasons for not asking, each tried on a fresh set-up. Being quiet does not
    // mean doing nothing: the offset 4 must still reach the spacing manager in each case.
    for (const Case& quiet : {
             Case{"writeOnly", [&] { manager->setSpacingApplyMode(SpacingApplyMode::writeOnly); }},
             Case{"confirmation off", [&] { manager->setConfirmSpacingRelaunch(false); }},
             Case{"already applied",
                  [&] {
                      // 20 is 16 plus the offset 4 that is about to be set, so the system already
                      // has the spacing asked for.
                      systemDefaults.set("NSStatusItemSpacing", std::int64_t{20});
                      systemDefaults.set("NSStatusItemSelectionPadding", std::int64_t{20});
                  }},
             Case{"committing", [&] { manager->isCommittingUserSpacingChange = true; }},
         }) {
        // Takes away what the turn before left behind. With its mode, confirmation choice or
        // spacing still stored, a case could stay quiet for the reason of another one.
        defaults.remove("SpacingApplyMode");
        defaults.remove("ConfirmSpacingRelaunch");
        defaults.remove("DisplayZelBarConfigurations");
        systemDefaults.removeDomain();
        setUpManager();
        // Comes after the set-up, because two of the cases act on the manager that the set-up
        // made.
        quiet.arrange();
        changeOffset(4);
        EXPECT_THAT(alertsShown, IsEmpty()) << quiet.name;
        EXPECT_EQ(spacingManager.appliedOffsets.back(), 4) << quiet.name;
        alertsShown.clear();
    }
    EXPECT_EQ(unexpectedAlerts, 0);
}

// Without the spacing keys the system spaces its items by default, which is the offset 0: a first launch finds
// it applied, asks nobody and writes nothing.
TEST_F(DisplaySettingsWiringTest, AFirstLaunchWithoutSpacingKeysAsksNothingAndWritesNothing) {
    setUpManager();
    EXPECT_THAT(alertsShown, IsEmpty());
    EXPECT_EQ(systemSpacing(), std::nullopt);
    // The display is recorded although neither key exists, so a later screen change with the same
    // active display finds nothing to do.
    EXPECT_EQ(manager->lastAppliedActiveDisplayUUID(), uuidOf(builtIn));
    EXPECT_EQ(unexpectedAlerts, 0);
}

TEST_F(DisplaySettingsWiringTest, AskingShowsTheAlertAndApplyWithDontAskAgainStopsAsking) {
    // Answers with the first button, Apply, and with the box ticked. It must be in place before
    // the change that brings up the alert.
    alertAnswers = {{"alertButton1", true}};
    // Puts another application in front first, as otherwise the check of the frontmost process
    // could not show that Vell came forward for its alert.
    world.activate(launch("com.example.mail"));
    setUpManager();
    changeOffset(2);
    ASSERT_EQ(alertsShown.size(), 1u);
    EXPECT_THAT(frontmostAtAlerts, ElementsAre(vellPid())) << "the application came to the front over the active one";
    EXPECT_THAT(alertsShown[0],
                ElementsAre("Apply menu bar spacing change?",
                            "Applying this spacing change will relaunch each app with a menu bar item. Relaunching "
                            "apps may cause unsaved input, progress, or transient app state to be lost.",
                            "Apply", "Cancel", "Don't ask again"));
    EXPECT_EQ(systemSpacing(), 18);
    EXPECT_EQ(defaults.boolValue("ConfirmSpacingRelaunch"), false);
    // The ticked box has turned the confirmation off, so this change is applied at once: the
    // spacing goes to 19 while the number of alerts stays at one.
    changeOffset(3);
    EXPECT_EQ(alertsShown.size(), 1u);
    EXPECT_EQ(systemSpacing(), 19);
    EXPECT_EQ(unexpectedAlerts, 0);
}

TEST_F(DisplaySettingsWiringTest, CancelWithDontAskAgainDeclinesPutsTheOffsetBackAndSwitchesToWriteOnly) {
    // The second button is Cancel. Together with the ticked box it means more than not asking
    // again: later changes are written without relaunching.
    alertAnswers = {{"alertButton2", true}};
    setUpManager();
    logged();
    const std::size_t before = reactions();
    changeOffset(5);
    EXPECT_THAT(logged(), Contains("INFO User declined the spacing relaunch confirmation (configurationsChanged); "
                                   "skipping apply"));
    EXPECT_EQ(reactions(), before) << "declined, and putting the offset back starts no second reaction";
    // The declined 5 was already stored when the question came up, so it has to be taken back to 0
    // or the settings would show a spacing that is not in effect.
    EXPECT_EQ(manager->configuration(builtIn).itemSpacingOffset, 0);
    EXPECT_EQ(defaults.stringValue("SpacingApplyMode"), "writeOnly");
    EXPECT_EQ(spacingManager.spacingApplyMode, SpacingApplyMode::writeOnly);

    // The same change again, now in writeOnly: it is neither asked about nor declined, and the
    // system gets 16 + 5 = 21.
    changeOffset(5);
    EXPECT_EQ(alertsShown.size(), 1u) << "no alert in writeOnly";
    EXPECT_EQ(systemSpacing(), 21);
    EXPECT_EQ(unexpectedAlerts, 0);
}

TEST_F(DisplaySettingsWiringTest, ARelaunchWaveSettlesForTheRecoveredAppsAndReappliesTheProfile) {
    defaults.set("ConfirmSpacingRelaunch", false);
    setUpManager();
    itemManagerLogged();
    // Makes the next apply report a relaunch with one application recovered and one that did not
    // come back. Only the recovered one may be awaited, since the period would otherwise wait for
    // an application that is gone.
    spacingManager.nextWave = SpacingApplyResult{true, {"com.example.clock"}, {"com.example.gone"}};
    changeOffset(1);
    // The period polls the menu bar meanwhile, with lines of its own.
    EXPECT_THAT(itemManagerLogged(),
                IsSupersetOf({"DEBUG spacingRelaunch:configurationsChanged:preflight: settling period started (max "
                             "duration: 60.0 seconds)",
                             "DEBUG spacingRelaunch:configurationsChanged: settling period started (max duration: 60.0 "
                             "seconds)"}));
    // This remaining bundle ID is what keeps the period open for the second change below.
    EXPECT_THAT(itemManager->startupSettling().expectedBundleIDs(), ElementsAre("com.example.clock"));
    EXPECT_THAT(profileManager.reapplied, ElementsAre(false));

    // While the relaunched applications are awaited, the next preflight joins their period and cannot end it.
    changeOffset(2);
    EXPECT_THAT(itemManagerLogged(),
                IsSupersetOf({"DEBUG spacingRelaunch:configurationsChanged:preflight: settling period started (max "
                             "duration: 60.0 seconds)",
                             "DEBUG spacingRelaunch:configurationsChanged:noOp: settling cancel ignored; 1 expected "
                             "bundle ID(s) still pending"}));
}

TEST_F(DisplaySettingsWiringTest, WithoutAWaveTheSettlingEndsAsANoOp) {
    defaults.set("ConfirmSpacingRelaunch", false);
    setUpManager();
    itemManagerLogged();
    changeOffset(1);
    // The exact list shows that the period is opened before it is known whether anything will be
    // relaunched, and closed again when nothing was.
    EXPECT_THAT(itemManagerLogged(),
                ElementsAre("DEBUG spacingRelaunch:configurationsChanged:preflight: settling period started (max "
                            "duration: 60.0 seconds)",
                            "DEBUG spacingRelaunch:configurationsChanged:noOp: settling period cancelled"));
    EXPECT_THAT(profileManager.reapplied, IsEmpty());
    EXPECT_FALSE(itemManager->isInStartupSettling());
}

TEST_F(DisplaySettingsWiringTest, AFailedApplyRollsBackTheAppliedDisplaySoTheNextScreenChangeTriesAgain) {
    defaults.set("ConfirmSpacingRelaunch", false);
    setUpManager();
    const DisplayID external = world.attachDisplay(plainDisplay());
    // Lets the external display be registered and its screen change pass while the built-in one is
    // still active. The failure below then has a settled starting point to roll back to.
    time.advance(1s);
    settle();
    ASSERT_EQ(manager->lastAppliedActiveDisplayUUID(), uuidOf(builtIn));
    logged();
    itemManagerLogged();

    world.setActiveMenuBarDisplay(external);
    // The failure must hit the apply for the external display, so it is set after the active
    // display has changed and before the delay runs out.
    spacingManager.failNext = true;
    world.detachDisplay(world.attachDisplay(plainDisplay()));
    time.advance(1s);
    settle();
    EXPECT_THAT(logged(), Contains("ERROR applyActiveDisplaySpacing(screenParametersChanged) failed: defaults could not be started: No space left on device"));
    EXPECT_THAT(itemManagerLogged(), Contains("DEBUG spacingRelaunch:screenParametersChanged:error: settling period "
                                              "cancelled"));
    // Had the external display stayed recorded after the failure, the next screen change would
    // call it unchanged and skip it.
    EXPECT_EQ(manager->lastAppliedActiveDisplayUUID(), uuidOf(builtIn));

    // Taken after the failed apply, so that the count covers the second try alone.
    const std::size_t before = reactions();
    world.detachDisplay(world.attachDisplay(plainDisplay()));
    time.advance(1s);
    settle();
    EXPECT_EQ(reactions(), before + 1) << "the same active display, tried again";
    EXPECT_EQ(manager->lastAppliedActiveDisplayUUID(), uuidOf(external));
}

TEST_F(DisplaySettingsWiringTest, ANewApplyModeReachesTheSpacingManager) {
    setUpManager();
    manager->setSpacingApplyMode(SpacingApplyMode::writeOnly);
    // The mode has to arrive in two places: in the running spacing manager, for the next apply,
    // and in the defaults, for the next launch.
    EXPECT_EQ(spacingManager.spacingApplyMode, SpacingApplyMode::writeOnly);
    EXPECT_EQ(defaults.stringValue("SpacingApplyMode"), "writeOnly");
}

}  // namespace
}  // namespace vell
