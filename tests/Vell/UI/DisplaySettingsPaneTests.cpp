/*
 * Checks the settings pane for the spacing and options of displays, from its model through its
 * widgets to its texts. A slider moves a draft; a request to apply it stops, leaves a record to be
 * confirmed, or writes the clamped value to the display settings and then to the profiles, and a
 * failed profile save undoes that write. The fixtures share a simulated set of displays, test
 * defaults, virtual time and profile files in a temporary folder. Offsets are put in force by a
 * posted task, so a test must settle before it looks at them.
 */
#include "Vell/UI/Settings/DisplayPaneTexts.h"
#include "Vell/UI/Settings/DisplaySettingsPane.h"
#include "Vell/UI/Settings/DisplaySettingsPaneModel.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/Settings/DisplaySettingsFixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Model = DisplaySettingsPaneModel;
using Pending = Model::PendingSpacingApply;

const UUID kActiveProfile = UUID::parse("11111111-2222-4333-8444-555555555555").value();
const UUID kOtherProfile = UUID::parse("66666666-7777-4888-8999-AAAAAAAAAAAA").value();
// A fixed start for the wall clock and for the profiles' dates, so that a later modifiedAt can be
// compared exactly.
constexpr auto kStart = std::chrono::sys_days(std::chrono::year(2026) / 1 / 5) + std::chrono::hours(9);

// The pane's model over the real per-display settings of a simulated MacBook, started with a spacing manager that
// records each offset it is asked to put in force, and a profile manager over a temporary folder. Its capture of
// the live state takes the display settings and counts itself.
class DisplayPaneModelTest : public test::DisplaySettingsTest {
protected:
    // The body runs after the member initializers, so the manager is already started here. Writes
    // made while it was starting are therefore not in flagsDuringWrites.
    DisplayPaneModelTest() {
        display = manager->currentDisplays().front();
        // Every flag the display settings see while their configurations change.
        flagWatch = manager->observableConfigurations().observe(
            [this](const DisplayConfigurations&) { flagsDuringWrites.push_back(manager->isCommittingUserSpacingChange); });
    }

    // Puts a profile in both places the code under test looks at: the list of entries and the
    // file. Each call appends an entry and saves the file anew, which is how the loops below get a
    // readable file back after a case that broke it.
    void storeProfile(const UUID& id, const std::string& name) {
        Profile profile{.id = id, .name = name, .createdAt = kStart, .modifiedAt = kStart};
        std::vector<ProfileMetadata> entries = profiles.profiles.get();
        entries.push_back({.id = id, .name = name, .createdAt = kStart, .modifiedAt = kStart});
        profiles.setProfiles(std::move(entries));
        profiles.saveProfile(profile);
    }
    void activate(const UUID& id) { profiles.activeProfileID.set(id); }
    // Goes through loadProfile, so a test compares what was saved and not an object still in
    // memory.
    Profile stored(const UUID& id) { return profiles.loadProfile(id); }
    // Replaces the file's contents with text that is not JSON. The entry stays in the list, so the
    // profile still looks present until it is read.
    void damage(const UUID& id) { std::ofstream(profiles.profileFile(id)) << "not json"; }

    double savedOffset() { return manager->configuration(display.id).itemSpacingOffset; }
    // Another display made to host the menu bar.
    void moveMenuBarAway() {
        const DisplayID external = world.attachDisplay(plainDisplay());
        world.setActiveMenuBarDisplay(external);
    }
    // What was put in force once the posted tasks ran.
    std::vector<int> appliedAfterSettling() {
        settle();
        return spacingManager.appliedOffsets;
    }

    // Declared before the profile manager, so the folder still exists while that manager is being
    // destroyed.
    test::TemporaryFolder folder{"DisplayPane"};
    ProfileManager profiles{folder.path() / "Profiles", &defaults};
    // The display settings made and started before the model that works on them.
    const bool started = [this] {
        time.setWallTime(kStart);
        defaults.set("ConfirmSpacingRelaunch", false);
        makeManager().start({spacingManager, *itemManager, profiles});
        settle();
        return true;
    }();
    int captures = 0;
    // The capture copies both the per-display configurations and the template, so a profile saved
    // this way holds the offset just written. The counter tells such a full save from one that
    // sets nothing but the offset.
    Model model{{.displaySettings = *manager,
                 .profiles = profiles,
                 .captureCurrentSettings =
                     [this](Profile& profile) {
                         ++captures;
                         profile.displayConfigurations = manager->configurations();
                         profile.globalDisplayConfiguration = manager->globalConfiguration();
                     }}};
    DisplaySettingsManager::DisplayInfo display;
    std::vector<bool> flagsDuringWrites;
    // Declared after the vector its callback appends to, so it is destroyed first.
    Subscription flagWatch;
};

// Follows one direct apply in order: clamp, a single write with the flag raised, the flag lowered
// before the call returns, and then the posted reaction. A request for 20 is saved as 16, the
// upper end, while the slider's draft keeps 20.
TEST_F(DisplayPaneModelTest, AnApplyWithoutProfileWritesOnceWithTheFlagRaisedAndPutsTheOffsetInForceAfterReturning) {
    // Drops what starting the manager may have put in force, so the list holds this request's
    // offset alone.
    spacingManager.appliedOffsets.clear();
    model.requestSpacingApply(display, 20);

    EXPECT_EQ(savedOffset(), 16) << "the stored value is clamped";
    EXPECT_EQ(model.draftSpacing().at(display.id), 20) << "the draft is not";
    EXPECT_THAT(flagsDuringWrites, ElementsAre(true));
    EXPECT_FALSE(manager->isCommittingUserSpacingChange);
    EXPECT_THAT(spacingManager.appliedOffsets, IsEmpty()) << "the reaction's task runs after the procedure";
    EXPECT_THAT(appliedAfterSettling(), ElementsAre(16));
    EXPECT_EQ(captures, 0);
    EXPECT_THAT(alertsShown, IsEmpty()) << "the settings manager does not ask again";
}

// Three outcomes are possible. Without hosting and without a profile there is nothing to apply to,
// and the request stops even though confirmation is on. With either of them, it waits for an
// answer if confirmation is on in the relaunch mode, and otherwise writes at once.
TEST_F(DisplayPaneModelTest, ARequestStopsConfirmsOrAppliesByHostingProfileConfirmationAndMode) {
    struct Case {
        const char* name;
        bool hosts;
        bool profile;
        bool confirm;
        SpacingApplyMode mode;
        // The expected outcome: pends means a record is left for the alert, writes that the
        // configurations were changed. With both false the request was dropped.
        bool pends;
        bool writes;
    };
    for (const Case& request : {
             Case{"neither hosting nor a profile", false, false, true, SpacingApplyMode::relaunchApps, false, false},
             Case{"hosting, confirming relaunch", true, false, true, SpacingApplyMode::relaunchApps, true, false},
             Case{"a profile only, confirming", false, true, true, SpacingApplyMode::relaunchApps, true, false},
             Case{"write-only ignores the confirmation", true, false, true, SpacingApplyMode::writeOnly, false, true},
             Case{"confirmation off", true, true, false, SpacingApplyMode::relaunchApps, false, true},
         }) {
        // A new model for each case, so a record left waiting by an earlier one can't be taken for
        // this one's.
        Model fresh{{*manager, profiles, [](Profile&) {}}};
        // Takes the saved offset back to the default, so that 6 is a real change in each case.
        // This write is recorded too, which is why the flags are cleared just before the request.
        manager->setConfigurations({});
        storeProfile(kActiveProfile, "Desk");
        profiles.activeProfileID.set(request.profile ? std::optional(kActiveProfile) : std::nullopt);
        manager->setConfirmSpacingRelaunch(request.confirm);
        manager->setSpacingApplyMode(request.mode);
        // The conditional attaches another display only in a case where the built-in one must not
        // host the menu bar.
        world.setActiveMenuBarDisplay(request.hosts ? builtIn : world.attachDisplay(plainDisplay()));
        flagsDuringWrites.clear();

        fresh.requestSpacingApply(display, 6);

        EXPECT_EQ(fresh.pendingSpacingApply().has_value(), request.pends) << request.name;
        EXPECT_EQ(!flagsDuringWrites.empty(), request.writes) << request.name;
        if (request.pends) {
            // The record keeps all the alert needs: the offset asked for, whether the display
            // hosted the menu bar and which profile was active at the time. Later changes to
            // either don't alter it.
            EXPECT_EQ(*fresh.pendingSpacingApply(),
                      (Pending{display.id, display.name, 6, request.hosts,
                               request.profile ? std::optional(kActiveProfile) : std::nullopt,
                               request.profile ? "Desk" : ""}))
                << request.name;
        }
        world.setActiveMenuBarDisplay(builtIn);
    }
}

// The two scopes save differently. For the active profile the live state is captured whole; for
// all profiles each one is loaded and gets the new offset, leaving its other settings alone.
TEST_F(DisplayPaneModelTest, AnUnconfirmedApplySavesTheActiveProfileFromTheLiveStateOrSetsEveryProfilesOffset) {
    storeProfile(kActiveProfile, "Desk");
    storeProfile(kOtherProfile, "Travel");
    activate(kActiveProfile);
    // Moves the clock away from the creation time, so that the save shows up in modifiedAt as one
    // hour later.
    time.advance(1h);

    model.requestSpacingApply(display, 4);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(stored(kActiveProfile).displayConfigurations.at(display.id).itemSpacingOffset, 4);
    EXPECT_EQ(stored(kActiveProfile).modifiedAt, kStart + 1h);
    // The other profile has no entry for this display, so the first scope left its file alone.
    EXPECT_FALSE(stored(kOtherProfile).displayConfigurations.contains(display.id));

    manager->setUnconfirmedSpacingProfileScope(SpacingProfileSaveScope::allProfiles);
    model.requestSpacingApply(display, 8);
    EXPECT_EQ(captures, 1) << "every profile's offset is set, nothing else captured";
    for (const UUID& id : {kActiveProfile, kOtherProfile}) {
        EXPECT_EQ(stored(id).displayConfigurations.at(display.id).itemSpacingOffset, 8);
    }
    EXPECT_FALSE(model.showingError());
}

// The display settings are written before the profiles, so a failed save leaves a change to take
// back. Saved value and draft both return to 2, and the undoing is a second write with the flag
// raised.
TEST_F(DisplayPaneModelTest, AProfileThatCannotBeSavedUndoesTheSpacingAndShowsItsError) {
    struct Case {
        const char* name;
        SpacingProfileSaveScope scope;
        std::function<void()> breakProfiles;
        const char* description;
    };
    for (const Case& failure : {
             // The file is removed while the entry stays in the list, so the failure comes up at
             // the read.
             Case{"active profile missing", SpacingProfileSaveScope::activeProfile,
                  [&] { std::filesystem::remove(profiles.profileFile(kActiveProfile)); }, "cannot read"},
             Case{"active profile damaged", SpacingProfileSaveScope::activeProfile, [&] { damage(kActiveProfile); },
                  ""},
             Case{"another profile damaged", SpacingProfileSaveScope::allProfiles, [&] { damage(kOtherProfile); }, ""},
         }) {
        // Stores both profiles again, since the case before may have removed or damaged a file.
        storeProfile(kActiveProfile, "Desk");
        storeProfile(kOtherProfile, "Travel");
        activate(kActiveProfile);
        manager->setUnconfirmedSpacingProfileScope(failure.scope);
        // Gives the undoing a value to return to that is neither the default nor the 10 asked for
        // below. It must come before the profiles are broken and the flags cleared.
        model.commitSpacing(2, display.id);
        failure.breakProfiles();
        flagsDuringWrites.clear();

        model.requestSpacingApply(display, 10);

        EXPECT_EQ(savedOffset(), 2) << failure.name;
        EXPECT_EQ(model.draftSpacing().at(display.id), 2) << failure.name;
        EXPECT_THAT(flagsDuringWrites, ElementsAre(true, true)) << failure.name << ": the change and its undoing";
        ASSERT_TRUE(model.showingError()) << failure.name;
        EXPECT_THAT(*model.errorMessage(), HasSubstr(failure.description)) << failure.name;
        EXPECT_FALSE(model.errorMessage()->empty()) << failure.name;
        model.dismissError();
        EXPECT_FALSE(model.errorMessage()) << "OK clears the text";
        EXPECT_FALSE(model.showingError());
    }
}

// Walks through the alert's answers in turn, on the same stored profiles: active profile, all
// profiles, no profile, cancel. The values build on each other, so the order of the steps matters.
TEST_F(DisplayPaneModelTest, TheConfirmationsCommitTheRequestedOffsetAndSaveTheRecordedProfile) {
    storeProfile(kActiveProfile, "Desk");
    storeProfile(kOtherProfile, "Travel");
    // Made by hand with Desk as the recorded profile, while Travel is activated below, to show
    // which of the two the answer uses.
    const Pending withProfile{display.id, display.name, 6, true, kActiveProfile, "Desk"};
    activate(kOtherProfile);

    model.confirmSpacingApplyUpdatingActiveProfile(withProfile);
    EXPECT_EQ(savedOffset(), 6);
    EXPECT_EQ(stored(kActiveProfile).displayConfigurations.at(display.id).itemSpacingOffset, 6)
        << "the profile recorded with the request, not the one active now";
    EXPECT_FALSE(stored(kOtherProfile).displayConfigurations.contains(display.id));

    model.confirmSpacingApplyUpdatingAllProfiles({display.id, display.name, -4, true, kActiveProfile, "Desk"});
    // Travel gets its first entry for the display here, so setting the offset adds one where a
    // profile has none.
    EXPECT_EQ(stored(kOtherProfile).displayConfigurations.at(display.id).itemSpacingOffset, -4);

    model.confirmSpacingApplyWithoutProfile({display.id, display.name, 12, true, std::nullopt, ""});
    EXPECT_EQ(savedOffset(), 12);
    // Still -4 from the step before, while the display itself went on to 12.
    EXPECT_EQ(stored(kActiveProfile).displayConfigurations.at(display.id).itemSpacingOffset, -4);

    // Moves the slider to 2 without applying it. Discarding must bring back the saved 12 and not
    // the 2 named in the record, and that takes no write.
    model.spacingBinding(display.id).set(2);
    flagsDuringWrites.clear();
    model.discardSpacingDraft({display.id, display.name, 2, true, std::nullopt, ""});
    EXPECT_EQ(model.draftSpacing().at(display.id), 12);
    EXPECT_THAT(flagsDuringWrites, IsEmpty());
    EXPECT_FALSE(model.showingError());
}

// The record says that the display hosted the menu bar when asked about, and that no longer holds
// when the answer comes. Each of the three answers must then write nothing, return the draft to
// the saved 0 and explain itself.
TEST_F(DisplayPaneModelTest, AConfirmationForADisplayThatNoLongerHostsTheMenuBarIsCancelled) {
    storeProfile(kActiveProfile, "Desk");
    model.spacingBinding(display.id).set(8);
    moveMenuBarAway();
    // Pointers to the three member functions, so one loop body covers them with the same record.
    for (const auto confirm : {&Model::confirmSpacingApplyUpdatingActiveProfile,
                               &Model::confirmSpacingApplyUpdatingAllProfiles,
                               &Model::confirmSpacingApplyWithoutProfile}) {
        flagsDuringWrites.clear();
        (model.*confirm)({display.id, display.name, 8, true, kActiveProfile, "Desk"});
        EXPECT_THAT(flagsDuringWrites, IsEmpty());
        EXPECT_EQ(model.draftSpacing().at(display.id), 0);
        EXPECT_EQ(model.errorMessage(), "The menu bar moved to another display while the confirmation was open. The "
                                        "spacing change was cancelled.");
        model.dismissError();
        // The cancellation put the draft back to 0; without a new draft the next answer would have
        // nothing to revert.
        model.spacingBinding(display.id).set(8);
    }
    EXPECT_FALSE(stored(kActiveProfile).displayConfigurations.contains(display.id));
}

// Apply needs a hosting display and a draft that differs from the saved offset. Going to 4 and
// back to 0 leaves nothing to apply, even though the slider was moved.
TEST_F(DisplayPaneModelTest, TheSpacingRowEnablesApplyAndResetOnlyOnTheHostingDisplayAndFollowsSavedChanges) {
    Model::SpacingRow row = model.spacingRow(display.id);
    EXPECT_TRUE(row.isActive);
    EXPECT_FALSE(row.canApply());
    EXPECT_FALSE(row.canReset()) << "draft and saved at 0";
    model.spacingBinding(display.id).set(4);
    EXPECT_TRUE(model.spacingRow(display.id).canApply());
    EXPECT_TRUE(model.spacingRow(display.id).canReset());
    model.spacingBinding(display.id).set(0);
    EXPECT_FALSE(model.spacingRow(display.id).canApply()) << "moved away and back";

    // Called once before the saved value changes and once after, so that the second call meets an
    // offset different from the one it saw first.
    model.followSavedSpacing(display.id);
    model.spacingBinding(display.id).set(6);
    DisplayConfigurations elsewhere = manager->configurations();
    // Changes the configuration past the model, as another part of the program could. The index
    // operator creates the entry if the display has none yet.
    elsewhere[display.id].itemSpacingOffset = -2;
    manager->setConfigurations(elsewhere);
    model.followSavedSpacing(display.id);
    EXPECT_EQ(model.spacingRow(display.id).current, -2) << "a change made elsewhere replaces the draft";

    moveMenuBarAway();
    row = model.spacingRow(display.id);
    EXPECT_FALSE(row.isActive);
    // A draft of 4 against a saved -2 would allow both buttons on a hosting display, so only the
    // missing menu bar can keep them off here.
    model.spacingBinding(display.id).set(4);
    EXPECT_FALSE(model.spacingRow(display.id).canApply());
    EXPECT_FALSE(model.spacingRow(display.id).canReset());
}

// The template is not the configuration of a display, so moving its slider goes straight to the
// settings without a request. Here -20 is stored as -16 while the slider keeps -20, no display's
// configuration is written and no offset is put in force.
TEST_F(DisplayPaneModelTest, TheTemplateSliderWritesTheTemplateAtOnceClampedWithoutAnySpacingReaction) {
    spacingManager.appliedOffsets.clear();
    flagsDuringWrites.clear();
    model.globalSpacingBinding().set(-20);
    EXPECT_EQ(manager->globalConfiguration().itemSpacingOffset, -16);
    EXPECT_EQ(model.globalSpacing(), -20);
    EXPECT_THAT(flagsDuringWrites, IsEmpty());
    EXPECT_THAT(appliedAfterSettling(), IsEmpty());
}

// A display without a configuration of its own follows the template. The first option changed must
// therefore store a full copy, or the display would lose the template's other settings.
TEST_F(DisplayPaneModelTest, OptionBindingsStoreACopyOfTheEffectiveConfigurationWithOneFieldInOneWrite) {
    const std::string remembered = "0A0B0C0D-1111-4222-8333-444455556666";
    manager->setKnownDisplays({{remembered, {"Studio Display", false}}});
    DisplayZelBarConfiguration global = manager->globalConfiguration();
    // A template that differs from the defaults, so that the stored copy can be told from a fresh
    // default configuration.
    global.zelBarLayout = ZelBarLayout::grid;
    manager->setGlobalConfiguration(global);
    const int writesBefore = configurationWrites();

    model.optionBindings(remembered).useZelBar.set(true);
    // Derived from the template and not from what was stored, so a second changed field would fail
    // the comparison.
    DisplayZelBarConfiguration expected = global;
    expected.useZelBar = true;
    EXPECT_EQ(manager->storedConfiguration(remembered), expected);
    EXPECT_EQ(configurationWrites(), writesBefore + 1);
    EXPECT_EQ(manager->globalConfiguration(), global) << "the template is unchanged";
    EXPECT_THAT(flagsDuringWrites, ElementsAre(false)) << "option writes do not raise the flag";

    // Columns are held between 2 and 10 for a display and for the template alike: 1 becomes 2, 12
    // becomes 10 and 7 stays.
    for (const auto& [written, kept] : {std::pair<std::int64_t, std::int64_t>{1, 2}, {12, 10}, {7, 7}}) {
        model.optionBindings(remembered).gridColumns.set(written);
        EXPECT_EQ(manager->storedConfiguration(remembered)->gridColumns, kept) << written;
        model.globalOptionBindings().gridColumns.set(written);
        EXPECT_EQ(manager->globalConfiguration().gridColumns, kept) << written;
    }
}

// The steps share one display that differs from the template. The first two attempts fail on a
// damaged profile and must leave that difference in place, so that the last one still has
// something to apply.
TEST_F(DisplayPaneModelTest, ApplyToAllIsOfferedOnlyWhileADisplayDiffersAndRestoresEverythingWhenASaveFails) {
    EXPECT_FALSE(model.hasDisplaysDifferingFromTemplate()) << "the registered display follows the template";
    model.optionBindings(display.id).alwaysShowHiddenItems.set(true);
    EXPECT_TRUE(model.hasDisplaysDifferingFromTemplate());
    const DisplayConfigurations before = manager->configurations();

    manager->setConfirmSpacingRelaunch(true);
    // In this mode a spacing request goes through without a question. Applying the template
    // overwrites whole configurations, so it still asks.
    manager->setSpacingApplyMode(SpacingApplyMode::writeOnly);
    storeProfile(kActiveProfile, "Desk");
    activate(kActiveProfile);
    model.requestGlobalApply();
    // The count is the one display that differs, and the profile is recorded by id and name.
    EXPECT_EQ(model.pendingGlobalApply(), (Model::PendingGlobalApply{1, kActiveProfile, "Desk"}))
        << "asked whatever the mode";
    EXPECT_EQ(manager->configurations(), before);

    damage(kActiveProfile);
    flagsDuringWrites.clear();
    model.applyGlobalTemplateUpdatingActiveProfile(kActiveProfile);
    EXPECT_EQ(manager->configurations(), before);
    // One write applies the template and the other restores the configurations when the profile
    // can't be read.
    EXPECT_THAT(flagsDuringWrites, ElementsAre(true, true));
    EXPECT_TRUE(model.showingError());
    model.dismissError();

    // Travel itself is readable. The failure comes from Desk, which is still damaged, so a single
    // bad profile undoes the whole step.
    storeProfile(kOtherProfile, "Travel");
    model.applyGlobalTemplateUpdatingAllProfiles();
    EXPECT_EQ(manager->configurations(), before) << "a profile that does not read undoes the apply-to-all";

    // Takes the damaged profile out of both the folder and the list. The list was filled with Desk
    // first, so its last entry is Travel.
    std::filesystem::remove(profiles.profileFile(kActiveProfile));
    profiles.setProfiles({profiles.profiles.get().back()});
    model.applyGlobalTemplateUpdatingAllProfiles();
    EXPECT_FALSE(model.hasDisplaysDifferingFromTemplate());
    EXPECT_EQ(stored(kOtherProfile).globalDisplayConfiguration, manager->globalConfiguration());
    EXPECT_FALSE(stored(kOtherProfile).displayConfigurations.contains(display.id))
        << "a display the profile does not store stays absent";
}

// The row disappears when no badge applies, which the model reports as no value and not as three
// times false. In order, the three badges stand for custom settings, a notch and a missing
// connection.
TEST_F(DisplayPaneModelTest, TheBadgeRowShowsForDisconnectedNotchedOrCustomDisplaysOnly) {
    using Badges = Model::Badges;
    const std::string remembered = "0A0B0C0D-1111-4222-8333-444455556666";
    manager->setKnownDisplays({{remembered, {"Studio Display", true}}});
    struct Case {
        DisplaySettingsManager::DisplayInfo display;
        bool stored;
        std::optional<Badges> badges;
    };
    for (const Case& row : {
             // In these display records the fourth value is the notch and the fifth the
             // connection; remembered displays also have no current display number.
             Case{{display.id, 1, display.name, false, true}, false, std::nullopt},
             Case{{display.id, 1, display.name, true, true}, false, Badges{false, true, false}},
             Case{{display.id, 1, display.name, false, true}, true, Badges{true, false, false}},
             Case{{remembered, std::nullopt, "Studio Display", true, false}, true, Badges{true, true, true}},
             Case{{remembered, std::nullopt, "Studio Display", false, false}, false, Badges{false, false, true}},
         }) {
        DisplayConfigurations stored;
        // An entry with default contents is enough for the custom badge: what counts is that the
        // display has one of its own.
        if (row.stored) stored[row.display.id] = {};
        manager->setConfigurations(stored);
        EXPECT_EQ(model.badges(row.display), row.badges) << row.display.name << " stored " << row.stored;
    }
}

// Separates the stored pick from the display shown. Without a pick the first entry is shown and
// the stored id stays empty, so removing some other display must not fill it in.
TEST_F(DisplayPaneModelTest, RemovingTheDisplayPickedMovesTheSelectionToTheNewFirstEntryOnly) {
    const std::string first = "0A0B0C0D-1111-4222-8333-444455556666";
    const std::string second = "1A0B0C0D-1111-4222-8333-444455556666";
    manager->setKnownDisplays({{first, {"Archive", false}}, {second, {"Backup", false}}});
    // Gives the listed form of a remembered display, as the removal request takes the whole record
    // and not an id. An unknown id gives the built-in display.
    const auto remembered = [&](const std::string& id) {
        for (const auto& listed : manager->currentDisplays()) {
            if (listed.id == id) return listed;
        }
        return display;
    };

    model.requestRemoval(remembered(first));
    model.removePendingDisplay();
    EXPECT_EQ(model.selectedDisplayID(), std::nullopt) << "the shown display was a fallback";
    EXPECT_FALSE(manager->knownDisplays().contains(first));

    // Now the removed display is the one picked, so the pick can't stay and moves to the first
    // entry left.
    model.selectDisplay(second);
    EXPECT_EQ(model.selectedDisplay()->id, second);
    model.requestRemoval(remembered(second));
    model.removePendingDisplay();
    EXPECT_EQ(model.selectedDisplayID(), display.id);
    EXPECT_FALSE(model.pendingDisplayRemoval());

    // The pick is accepted as it is and resolved when read, so an id that is gone still leads to a
    // display.
    model.selectDisplay("no such display");
    EXPECT_EQ(model.selectedDisplay()->id, display.id) << "an outdated pick falls back to the first";
}

// The pane itself, shown offscreen in a window of the test's, over the same world.
class DisplayPaneViewTest : public DisplayPaneModelTest {
protected:
    // Deleting the window takes the pane with it, as the window's child. This has to happen in the
    // destructor's body, while the settings, profiles and model the pane works on still exist. If
    // a test never called show(), the window goes alone.
    ~DisplayPaneViewTest() override {
        delete window;
        QCoreApplication::processEvents();
    }
    // Must be called before shows() or a lookup in the pane, which is null until then. Adding the
    // pane to the layout makes the window its parent and owner.
    DisplaySettingsPane* show() {
        window->setGeometry(100, 100, 700, 900);
        auto* layout = new QVBoxLayout(window);
        pane = new DisplaySettingsPane({.displaySettings = *manager,
                                        .profiles = profiles,
                                        .captureCurrentSettings = [](Profile&) {},
                                        .zelBarLocationOnHotkey = hotkeyLocation,
                                        .host = platform.host()});
        layout->addWidget(pane);
        window->show();
        settleWidgets();
        return pane;
    }
    // Qt's events and the posted tasks can each cause more of the other, so one pass over both may
    // leave work behind. Three rounds let a change travel from a setting to a widget and on.
    void settleWidgets() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // Asks whether the widget would be seen if the window were, so the answer follows the pane's
    // own hiding and showing. A name that isn't found counts as not shown.
    bool shows(const char* name) const {
        const QWidget* widget = pane->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(window);
    }

    StoredSetting<bool> hotkeyLocation{defaults, Defaults::Key::zelBarLocationOnHotkey};
    QWidget* window = new QWidget;
    DisplaySettingsPane* pane = nullptr;
};

// In the write-only mode no app is restarted, so the pill, the confirmation toggle and the scope
// picker all go. The picker is needed only where changes apply without an alert that would ask for
// the scope.
TEST_F(DisplayPaneViewTest, TheBehaviourRowsAndThePillFollowTheModeAndTheConfirmation) {
    show();
    struct Case {
        SpacingApplyMode mode;
        bool confirm;
        bool toggle;
        bool scope;
        bool pill;
    };
    // The four cases run on the same pane, so they also check that rows come back and go again as
    // the settings change.
    for (const Case& shown : {Case{SpacingApplyMode::relaunchApps, true, true, false, true},
                              Case{SpacingApplyMode::relaunchApps, false, true, true, true},
                              Case{SpacingApplyMode::writeOnly, false, false, false, false},
                              Case{SpacingApplyMode::writeOnly, true, false, false, false}}) {
        manager->setSpacingApplyMode(shown.mode);
        manager->setConfirmSpacingRelaunch(shown.confirm);
        settleWidgets();
        const std::string name = std::string(rawValue(shown.mode)) + (shown.confirm ? ", confirming" : "");
        EXPECT_EQ(shows("confirmSpacingRelaunch"), shown.toggle) << name;
        EXPECT_EQ(shows("unconfirmedSpacingProfileScopePicker"), shown.scope) << name;
        EXPECT_EQ(shows("relaunchPill"), shown.pill) << name;
        // Checked in the write-only cases as well: the box keeps following the setting while
        // hidden, so it is right when it comes back.
        EXPECT_EQ(pane->findChild<QCheckBox*>("confirmSpacingRelaunch")->isChecked(), shown.confirm) << name;
    }
    EXPECT_TRUE(shows("perDisplaySection"));
}

// Takes a click through the real button, the alert and the answer to the saved offset. No profile
// is active, so the alert offers Apply and Cancel.
TEST_F(DisplayPaneViewTest, ApplyAsksFirstInTheRelaunchModeAndItsApplyStoresTheSliderValue) {
    // The fixture starts with confirmation off, which would apply the value without an alert.
    manager->setConfirmSpacingRelaunch(true);
    show();
    auto* apply = pane->findChild<QPushButton*>("applySpacingButton");
    ASSERT_TRUE(apply);
    EXPECT_FALSE(apply->isEnabled());
    pane->model().spacingBinding(display.id).set(6);
    settleWidgets();
    ASSERT_TRUE(apply->isEnabled());

    // The answer has to be queued before the click, since the alert takes it from there when it
    // comes up.
    alertAnswers.push_back({"alertButton1"});
    apply->click();
    settleWidgets();

    ASSERT_EQ(alertsShown.size(), 1U);
    // A shown alert is recorded as its title, its message and then its buttons in order.
    EXPECT_EQ(alertsShown[0][0], "Apply spacing change?");
    EXPECT_THAT(alertsShown[0][1], HasSubstr("will relaunch each app with a menu bar item"));
    EXPECT_EQ(alertsShown[0][2], "Apply");
    EXPECT_EQ(alertsShown[0][3], "Cancel");
    EXPECT_EQ(savedOffset(), 6);
    EXPECT_FALSE(pane->model().pendingSpacingApply()) << "the record goes with the alert";
    // Draft and saved offset are both 6 now, so nothing is left to apply.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(unexpectedAlerts, 0);
}

TEST(DisplayPaneTextsTest, TheSpacingValueLabelNamesTheEndsAndTheDefault) {
    // Numbers are written by the default locale; fixing it to C keeps the texts the same on any
    // machine.
    QLocale::setDefault(QLocale::c());
    // The two ends and zero have words. Other values are written as numbers, with decimals only
    // where there are some: 6 gives "6" and 2.5 gives "2.5".
    for (const auto& [value, text] : std::vector<std::pair<double, QString>>{
             {-16, "none"}, {0, "default"}, {16, "max"}, {6, "6"}, {-14, "-14"}, {2.5, "2.5"}}) {
        EXPECT_EQ(spacingValueLabel(value), text) << value;
    }
}

// The message is built from two independent parts. What happens to the apps appears only for a
// display hosting the menu bar and follows the mode passed in, since the record holds none; the
// question about profiles appears only when a profile is recorded.
TEST(DisplayPaneTextsTest, TheConfirmationsMessagesFollowTheRecordAndTheModeAtDrawingTime) {
    // The space at the end joins this part to the profile sentence, and it stays in the message
    // when no such sentence follows.
    const std::string relaunch = "Applying this spacing change will relaunch each app with a menu bar item. "
                                 "Relaunching apps may cause unsaved input, progress, or transient app state to be "
                                 "lost. ";
    const std::string writeOnly = "Apps are not restarted; the new spacing appears the next time each menu bar app "
                                  "starts. ";
    const std::string profile = "Save the new spacing to the active profile \"Desk\", or save it to every profile.";
    struct Case {
        bool active;
        std::optional<UUID> profileID;
        std::string name;
        SpacingApplyMode mode;
        std::string message;
    };
    for (const Case& alert : {
             Case{true, kActiveProfile, "Desk", SpacingApplyMode::relaunchApps, relaunch + profile},
             Case{true, std::nullopt, "", SpacingApplyMode::relaunchApps, relaunch},
             Case{true, std::nullopt, "", SpacingApplyMode::writeOnly, writeOnly},
             Case{false, kActiveProfile, "Desk", SpacingApplyMode::relaunchApps, profile},
             Case{false, kActiveProfile, "", SpacingApplyMode::relaunchApps,
                  "Save the new spacing to the active profile \"\", or save it to every profile."},
         }) {
        EXPECT_EQ(spacingApplyMessage({"id", "Display", 4, alert.active, alert.profileID, alert.name}, alert.mode),
                  alert.message);
    }

    // Here the spacing part is conditional in its wording, because the template may or may not
    // change the active display's offset. The app's name is passed in, and the profile sentence
    // again depends on the recorded id.
    EXPECT_EQ(globalApplyMessage({3, std::nullopt, ""}, SpacingApplyMode::relaunchApps, "Lumen"),
              "This will overwrite the settings of 3 displays with the global template. If the active display's "
              "spacing changes, Lumen will relaunch each app with a menu bar item. Relaunching apps may cause unsaved "
              "input, progress, or transient app state to be lost.");
    EXPECT_EQ(globalApplyMessage({1, kActiveProfile, "Desk"}, SpacingApplyMode::writeOnly, "Lumen"),
              "This will overwrite the settings of 1 displays with the global template. If the active display's "
              "spacing changes, the new spacing appears the next time each menu bar app starts, and apps are not "
              "restarted. Save the global template to the active profile \"Desk\", or save it to every profile.");
    EXPECT_EQ(displayRemovalMessage("Studio"), "This removes \"Studio\" and its saved settings from the list. The "
                                               "display reappears here if you connect it again.");

    using Role = ConfirmationButton::Role;
    using Choice = ConfirmationButton::Choice;
    // With a profile recorded, the two ways to save it replace the plain Apply, so the answer also
    // settles the scope. Cancel comes last in both sets.
    EXPECT_THAT(confirmationButtons(true),
                ElementsAre(ConfirmationButton{"Update Active Profile", Role::destructive, Choice::updateActiveProfile},
                            ConfirmationButton{"Update All Profiles", Role::destructive, Choice::updateAllProfiles},
                            ConfirmationButton{"Cancel", Role::cancel, Choice::cancel}));
    EXPECT_THAT(confirmationButtons(false),
                ElementsAre(ConfirmationButton{"Apply", Role::destructive, Choice::applyWithoutProfile},
                            ConfirmationButton{"Cancel", Role::cancel, Choice::cancel}));
}

}  // namespace
}  // namespace vell
