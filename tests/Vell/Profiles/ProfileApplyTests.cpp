/*
 * Drives whole profile applies in virtual time and checks the order of their steps, and what
 * becomes of one that is superseded, cancelled or left without its manager. A test picks how long
 * hooks, spacing or layout take, starts an apply, which at first only queues its work, and moves
 * the clock to a point inside or past those steps. Hooks, settling requests and layouts all append
 * to items.calls, so the order of that one list is the order of the apply. The generation, the
 * task, the lease and the log show the state around it.
 */
#include "Vell/Automation/AppleScriptFiles.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/Settings/AutomationHookSettings.h"
#include "tests/Vell/Profiles/ProfileApplyFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

const UUID kHomeID = *UUID::parse("11111111-2222-3333-4444-555555555555");
const UUID kWorkID = *UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");

// The path serves as a label here: recordHook writes it into the record and runs nothing.
HookScript hookAt(std::string path) { return HookScript{std::move(path), 10, true}; }

// Profile applies in virtual time whose hooks are run by a stand-in that writes each run into the item manager's
// record, beside the settling requests and the layout applies, and takes `hookDuration` unless cancelled first.
class ProfileApplyFlowTest : public test::ProfileApplyTest {
protected:
    ProfileApplyFlowTest() {
        profiles.performSetup(managers->profileApplyTargets(), platform);
        settings.displaySettings().setConfirmSpacingRelaunch(false);
        // The lambda forwards and is no coroutine itself, so a waiting run lives in recordHook's
        // frame with its own copies of the arguments. That lets a test copy hookRun into another
        // manager and destroy that manager in mid-hook; only the fixture behind `this` has to
        // outlive the run.
        profiles.hookRun = [this](std::optional<HookScript> hook, HookRunner::Context context,
                                  std::filesystem::path tool) { return recordHook(hook, context, tool); };
        // The listing turns the previous id into the name a hook sees: kHomeID becomes the "after
        // Home" of the record. It stores no profile file, which the reapply test relies on for its
        // failing load.
        profiles.setProfiles({{kHomeID, "Home", {}, {}}, {kWorkID, "Work", {}, {}}});
    }

    Task<void> recordHook(std::optional<HookScript> hook, HookRunner::Context context, std::filesystem::path tool) {
        // Written before the wait, so a hook cancelled half-way still shows that it began. An
        // empty slot is recorded too, with "none" for its path, because the apply calls hookRun
        // even when there is no script.
        items.calls.push_back(std::string("hook ") + std::string(rawValue(context.phase)) + " " +
                              std::string(rawValue(context.scope)) + " " + (hook ? hook->path : "none") + " " +
                              context.profileName + " after " + context.previousProfileName.value_or("none"));
        EXPECT_EQ(tool, appleScriptRunnerPath());
        co_await sleepUnlessCancelled(hookDuration);
    }

    Profile profileNamed(UUID id, std::string name, bool withHooks = true) {
        Profile profile{id, name, {}};
        profile.confirmSpacingRelaunch = false;
        if (withHooks) profile.automation = ProfileAutomation{hookAt(name + "-pre"), hookAt(name + "-post")};
        // Only the saved section order is filled; itemOrder stays empty, so the layout step has to
        // fall back on this one.
        profile.menuBarLayout.savedSectionOrder = {{"visible", {"com.example.weather:Forecast"}}, {"hidden", {}}};
        return profile;
    }
    void apply(const Profile& profile, std::optional<UUID> previous = kHomeID) {
        profiles.applyProfile(profile, previous, false);
    }
    // Settling afterwards lets work that the new time made due run on to its next wait. One call
    // can span several waits: advance(10s) carries an apply through four hooks of 1s each.
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }

    // Read when a hook starts, so a new value set between two applies changes only the hooks that
    // start later.
    Duration hookDuration = 1s;
};

// With hooks of 1s the two pre hooks fill 0s to 2s, settings, spacing and layout follow at 2s, and
// the two post hooks end at 4s. Global hooks are the outer pair, profile hooks the inner one.
TEST_F(ProfileApplyFlowTest, TheHooksNestAroundTheSettingsTheSpacingAndTheLayout) {
    AutomationHookSettings::saveGlobalHook(hookAt("global-pre"), HookPhase::pre, defaults);
    AutomationHookSettings::saveGlobalHook(hookAt("global-post"), HookPhase::post, defaults);
    Profile work = profileNamed(kWorkID, "Work");
    work.generalSettings.showOnHover = true;

    apply(work);
    // No settle has run yet, so this sees what applyProfile does before it returns: it raises the
    // generation, takes the lease and logs, but starts no step.
    EXPECT_TRUE(items.calls.empty()) << "the apply returns before anything is applied";
    EXPECT_TRUE(profiles.isApplyingLayout());
    EXPECT_EQ(profiles.layoutGeneration.get(), 1u);
    const auto lease = items.layoutBatches().activeLease();
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->kind, LayoutBatchKind::explicitProfile);
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("DEBUG applyProfile entered: name=Work"));

    settle();
    // The first pre hook is still waiting at 0s; the live setting may change only once both have
    // ended at 2s.
    EXPECT_FALSE(settings.general().showOnHover.get()) << "the settings wait for the pre hooks";
    advance(2s);
    EXPECT_TRUE(settings.general().showOnHover.get());
    advance(2s);
    EXPECT_THAT(items.calls, ElementsAre("hook pre global global-pre Work after Home",
                                         "hook pre profile Work-pre Work after Home",
                                         "start spacingRelaunch:preflight", "end spacingRelaunch:noOp", "layout profile current",
                                         "hook post profile Work-post Work after Home",
                                         "hook post global global-post Work after Home"));
    EXPECT_FALSE(profiles.layoutTask) << "the apply's clean-up clears the task";
    EXPECT_FALSE(items.layoutBatches().activeLease());
    EXPECT_EQ(profiles.activeProfileID.get(), std::nullopt) << "the apply never changes the active profile";
    ASSERT_EQ(items.layouts.size(), 1u);
    EXPECT_EQ(items.layouts[0].itemOrder, (SectionOrder{{"visible", {"com.example.weather:Forecast"}}, {"hidden", {}}}))
        << "without an item order the saved section order is placed";
}

// Home is overtaken at 500ms, inside its global pre hook of 1s. It leaves that one line in the
// record and never reaches Home-pre, while Work goes through every step.
TEST_F(ProfileApplyFlowTest, ANewerApplyStopsTheOlderAtItsNextCheckpointAndRunsAllFourHooks) {
    AutomationHookSettings::saveGlobalHook(hookAt("global-pre"), HookPhase::pre, defaults);
    AutomationHookSettings::saveGlobalHook(hookAt("global-post"), HookPhase::post, defaults);
    apply(profileNamed(kHomeID, "Home"), std::nullopt);
    settle();
    advance(500ms);
    apply(profileNamed(kWorkID, "Work"));
    advance(10s);

    EXPECT_THAT(items.calls, ElementsAre("hook pre global global-pre Home after none",
                                         "hook pre global global-pre Work after Home",
                                         "hook pre profile Work-pre Work after Home",
                                         "start spacingRelaunch:preflight", "end spacingRelaunch:noOp", "layout profile current",
                                         "hook post profile Work-post Work after Home",
                                         "hook post global global-post Work after Home"));
    // Each apply raises the generation by one, the overtaken one included.
    EXPECT_EQ(profiles.layoutGeneration.get(), 2u);
    EXPECT_FALSE(profiles.layoutTask);
    EXPECT_FALSE(items.layoutBatches().activeLease());
}

// The danger is in the clean-up: the older apply ends while the newer one holds the lease and the
// task, and must not clear either as if they were its own.
TEST_F(ProfileApplyFlowTest, ASupersededApplyNeverReleasesTheNewerLeaseNorClearsTheNewerTask) {
    hookDuration = 0s;
    items.layoutDuration = 1s;
    apply(profileNamed(kHomeID, "Home"));
    settle();
    ASSERT_EQ(items.calls.back(), "layout profile current");
    // Longer hooks keep Work in its global pre hook when Home's layout ends at 1s, so anything
    // missing at that moment was taken away by Home.
    hookDuration = 5s;
    apply(profileNamed(kWorkID, "Work"));
    const auto newer = items.layoutBatches().activeLease();
    settle();
    advance(1s);

    EXPECT_EQ(items.layoutBatches().activeLease(), newer) << "the older apply ended after its layout step";
    EXPECT_TRUE(profiles.isApplyingLayout());
    EXPECT_EQ(std::ranges::count(items.calls, std::string("hook post profile Home-post Home after Home")), 0);
    // Work needs four hooks of 5s and a layout of 1s, 21s in all, so 30s covers it.
    advance(30s);
    EXPECT_FALSE(profiles.layoutTask);
    EXPECT_FALSE(items.layoutBatches().activeLease());
}

// Settling requests come in pairs, so even an apply overtaken between start and end has to write
// its end, here as cancelled, without touching the newer apply's lease.
TEST_F(ProfileApplyFlowTest, AnApplySupersededInItsSpacingStepStillEndsItsSettlingAndLeavesTheNewerOneAlone) {
    hookDuration = 0s;
    spacing.duration = 1s;
    apply(profileNamed(kHomeID, "Home"));
    settle();
    ASSERT_EQ(items.calls.back(), "start spacingRelaunch:preflight");
    apply(profileNamed(kWorkID, "Work"));
    const auto newer = items.layoutBatches().activeLease();
    settle();
    EXPECT_EQ(std::ranges::count(items.calls, std::string("end spacingRelaunch:cancelled")), 1);
    EXPECT_EQ(items.layoutBatches().activeLease(), newer);
    EXPECT_TRUE(profiles.isApplyingLayout());
    advance(10s);

    // Where the cancelled end falls among Work's first lines is left open, so it is counted and
    // taken out before the remaining order is compared.
    EXPECT_EQ(std::erase(items.calls, std::string("end spacingRelaunch:cancelled")), 1u);
    EXPECT_THAT(items.calls, ElementsAre("hook pre global none Home after Home",
                                         "hook pre profile Home-pre Home after Home", "start spacingRelaunch:preflight",
                                         "hook pre global none Work after Home",
                                         "hook pre profile Work-pre Work after Home",
                                         "start spacingRelaunch:preflight", "end spacingRelaunch:noOp",
                                         "layout profile current", "hook post profile Work-post Work after Home",
                                         "hook post global none Work after Home"));
    EXPECT_FALSE(profiles.layoutTask);
    EXPECT_FALSE(items.layoutBatches().activeLease());
}

// The manager's targets go with it: once it has gone, its apply touches nothing more, wherever it waited.
TEST_F(ProfileApplyFlowTest, AnApplyWhoseManagerGoesWhileItWaitsTouchesNothingMore) {
    items.layoutDuration = 1s;
    spacing.duration = 1s;
    // With every step at 1s, the pre hooks fill 0s to 2s, spacing 2s to 3s, layout 3s to 4s and
    // the post hooks 4s to 6s. Each time falls in the middle of the step it names.
    const struct {
        const char* waitingIn;
        Duration managerGoesAfter;
    } cases[] = {{"a pre hook", 500ms}, {"the spacing step", 2500ms}, {"the layout", 3500ms}, {"a post hook", 4500ms}};
    for (const auto& [waitingIn, managerGoesAfter] : cases) {
        SCOPED_TRACE(waitingIn);
        // An optional lets the manager be destroyed at a chosen moment while the fixture's item
        // manager, record and clock live on.
        std::optional<ProfileManager> manager(std::in_place, profilesFolder.path(), &defaults);
        manager->performSetup(managers->profileApplyTargets(), platform);
        manager->hookRun = profiles.hookRun;
        manager->applyProfile(profileNamed(kWorkID, "Work"), kHomeID, false);
        settle();
        advance(managerGoesAfter);
        const std::vector<std::string> callsBefore = items.calls;
        const auto lease = items.layoutBatches().activeLease();
        // Called for its effect: it drops the lines logged so far, so the later look sees only
        // what was logged after the manager went.
        logged.sinceLastLook();

        manager.reset();
        advance(10s);
        EXPECT_EQ(items.calls, callsBefore);
        // Even the lease stays as it was, since releasing it would be a touch on targets the
        // manager no longer has.
        EXPECT_EQ(items.layoutBatches().activeLease(), lease);
        EXPECT_TRUE(logged.sinceLastLook().empty());
        items.calls.clear();
    }
}

// Saving another global post hook after the apply has begun must not change which one it runs: the
// record still ends with global-post.
TEST_F(ProfileApplyFlowTest, AProfileWithoutHooksStillRunsTheGlobalOnesAsTheyWereWhenItStarted) {
    AutomationHookSettings::saveGlobalHook(hookAt("global-post"), HookPhase::post, defaults);
    apply(profileNamed(kWorkID, "Work", false));
    settle();
    AutomationHookSettings::saveGlobalHook(hookAt("changed-post"), HookPhase::post, defaults);
    advance(10s);

    EXPECT_THAT(items.calls, ElementsAre("hook pre global none Work after Home", "hook pre profile none Work after Home",
                                         "start spacingRelaunch:preflight", "end spacingRelaunch:noOp", "layout profile current",
                                         "hook post profile none Work after Home",
                                         "hook post global global-post Work after Home"));
}

// A cancelled spacing step ends the apply there: no layout and no post hooks follow, yet the lease
// is released.
TEST_F(ProfileApplyFlowTest, ASpacingStepCancelledWhileApplyingEndsTheApplyBeforeTheLayout) {
    hookDuration = 0s;
    configureActiveDisplayOffset(4);
    spacing.outcome = test::ScriptedOutcomeSpacingManager::Outcome::cancelled;
    Profile work = profileNamed(kWorkID, "Work");
    // The profile carries the configurations just set up, so the profile and the live settings
    // agree on the offset of 4 checked at the end.
    work.displayConfigurations = settings.displaySettings().configurations();
    apply(work);
    settle();

    EXPECT_THAT(items.calls, ElementsAre("hook pre global none Work after Home",
                                         "hook pre profile Work-pre Work after Home",
                                         "start spacingRelaunch:preflight", "end spacingRelaunch:cancelled"));
    EXPECT_FALSE(items.layoutBatches().activeLease());
    EXPECT_EQ(spacing.offset, 4);
}

TEST_F(ProfileApplyFlowTest, ReapplyingTheActiveProfileReadsItsFileWithItselfAsThePreviousOne) {
    hookDuration = 0s;
    // Has an active profile but no performSetup, while `profiles` has the set-up but no active
    // profile; each lacks one of the two conditions for a reapply.
    ProfileManager unset(profilesFolder.path(), &defaults);
    unset.activeProfileID.set(kWorkID);
    unset.reapplyActiveProfile(false);
    profiles.reapplyActiveProfile(false);
    EXPECT_EQ(unset.layoutGeneration.get(), 0u) << "nothing happens before the set-up";
    EXPECT_EQ(profiles.layoutGeneration.get(), 0u) << "nor without an active profile";
    EXPECT_TRUE(logged.sinceLastLook().empty());

    // Work is listed but has no file yet, so loading fails. The error is logged rather than
    // thrown, and the generation stays at 0 because no apply was started.
    profiles.activeProfileID.set(kWorkID);
    profiles.reapplyActiveProfile(false);
    EXPECT_EQ(profiles.layoutGeneration.get(), 0u);
    const std::vector<std::string> failure = logged.sinceLastLook();
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_THAT(failure[0], ::testing::StartsWith("ERROR reapplyActiveProfile failed: "));

    profiles.saveProfile(profileNamed(kWorkID, "Work"));
    profiles.reapplyActiveProfile(true);
    settle();
    // The reapplied profile is its own predecessor, hence "Work after Work". The true passed above
    // shows up as "concealed order" in the layout line.
    EXPECT_EQ(items.calls.front(), "hook pre global none Work after Work");
    EXPECT_THAT(items.calls, ::testing::Contains("layout profile concealed order current"));
    EXPECT_EQ(profiles.profileName(kHomeID), "Home");
    EXPECT_EQ(profiles.profileName(UUID::random()), std::nullopt);
}

}  // namespace
}  // namespace vell
