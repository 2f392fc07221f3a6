/*
 * Checks that the general and advanced settings can be captured in a snapshot and applied back to
 * the live models. The fixture holds both models over test defaults and can move their values away
 * from the built-in ones, so that a value left alone and a value reset look different. The tests
 * take or build snapshots, apply both, let queued work finish and read the live models again. They
 * cover an unchanged round trip, default snapshots, and snapshots with values that are absent or
 * out of range.
 */
#include "Vell/Profiles/AdvancedSettingsSnapshot.h"
#include "Vell/Profiles/GeneralSettingsSnapshot.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/Settings/SettingsModelFixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using SectionName = MenuBarSectionName;

// Uses raw data for one image and a symbol name for the other, so both kinds pass through the
// snapshot.
const ControlItemImageSet kSnapshotCustomIcon{ControlItemImageSet::Name::custom,
                                              ControlItemImage::data({0x89, 'P', 'N', 'G'}),
                                              ControlItemImage::symbol("eye")};

// Stands in for the resync the advanced model is given, finishing at once without doing anything.
Task<void> noLoggingResync() { co_return; }

// Both live settings models over one domain of their own, made with built-in values.
class SettingsSnapshotTest : public test::SettingsModelTest {
protected:
    // The body runs while all members still exist, so queued work can still reach the models. The
    // logger is turned off after that, before its folder is removed, because the tests switch
    // diagnostic logging on.
    ~SettingsSnapshotTest() override {
        time.runUntilIdle();
        logger->setEnabled(false);
    }

    // Every live value set away from its built-in one, the settings outside the snapshots too.
    void setEveryLiveValueAside() {
        // Outside the snapshots, like enableDiagnosticLogging further down. Both are set so that a
        // test can see whether applying a snapshot touches them.
        general.simpleMode.set(true);
        general.showZelIcon.set(false);
        general.zelIcon.set(kSnapshotCustomIcon);
        general.customZelIconIsTemplate.set(true);
        general.useZelBar.set(true);
        general.useZelBarOnlyOnNotchedDisplay.set(true);
        general.zelBarLocation.set(ZelBarLocation::rightAligned);
        general.zelBarLocationOnHotkey.set(true);
        general.showOnClick.set(false);
        general.showOnDoubleClick.set(false);
        general.showOnHover.set(true);
        general.showOnScroll.set(false);
        general.autoRehide.set(false);
        general.rehideStrategy.set(RehideStrategy::focusedApp);
        // The built-in value is 15, so 40 shows whether a snapshot was applied over it; the icon
        // refresh interval below works the same way, with 0.5 against 0.25.
        general.rehideInterval.set(40);
        general.tempShowInterval.set(9);
        advanced.enableAlwaysHiddenSection.set(true);
        advanced.sectionDividerStyle.set(SectionDividerStyle::chevron);
        advanced.enableSecondaryContextMenuQuit.set(true);
        advanced.tooltipDelay.set(1.5);
        advanced.iconRefreshInterval.set(0.5);
        advanced.searchSectionOrder.set({SectionName::alwaysHidden, SectionName::visible, SectionName::hidden});
        advanced.searchIncludeHidden.set(false);
        advanced.moveCursorToRevealedItem.set(true);
        advanced.enableDiagnosticLogging.set(true);
        // Lets work queued by the setters finish, so it does not mix with what a test does next.
        time.runUntilIdle();
    }

    // The order of these members matters: the logger needs the folder's path, and the advanced
    // model takes the logger.
    test::TemporaryFolder logFolder{"SettingsSnapshotTest"};
    std::shared_ptr<DiagnosticLogger> logger =
        DiagnosticLogger::create({.processName = "Vell", .logDirectory = logFolder.path()});
    GeneralSettings general{notifications, modelDefaults()};
    AdvancedSettings advanced{notifications, [] { return noLoggingResync(); }, modelDefaults(), logger};
};

TEST_F(SettingsSnapshotTest, TakingThenApplyingLeavesEveryLiveSettingAsItWas) {
    setEveryLiveValueAside();
    general.lastCustomZelIcon.set(kSnapshotCustomIcon);
    // Counts the writes made so far; the test compares the count again after applying.
    const std::size_t writesBefore = writtenKeys().size();
    const GeneralSettingsSnapshot generalSnapshot = GeneralSettingsSnapshot::of(general);
    const AdvancedSettingsSnapshot advancedSnapshot = AdvancedSettingsSnapshot::of(advanced);
    EXPECT_EQ(generalSnapshot.tempShowInterval, 9);
    // The snapshot keeps the sections by name and in the user's order, not as the live model's
    // enum values.
    EXPECT_EQ(advancedSnapshot.searchSectionOrder, (std::vector<std::string>{"alwaysHidden", "visible", "hidden"}));
    // Starts watching before the snapshots are applied, so even a change that was undone again
    // would be recorded.
    test::ObservedValues<bool> showOnHoverChanges(general.showOnHover.observable());

    applySnapshot(general, generalSnapshot);
    applySnapshot(advanced, advancedSnapshot);
    time.runUntilIdle();

    // Applying equal values must cost no write: the count is the same even after all queued work
    // has run.
    EXPECT_EQ(writtenKeys().size(), writesBefore);
    EXPECT_TRUE(showOnHoverChanges.values().empty());
    EXPECT_EQ(general.zelIcon.get(), kSnapshotCustomIcon);
    EXPECT_EQ(general.lastCustomZelIcon.get(), kSnapshotCustomIcon);
    EXPECT_EQ(general.rehideStrategy.get(), RehideStrategy::focusedApp);
    EXPECT_EQ(advanced.iconRefreshInterval.get(), 0.5);
    EXPECT_EQ(advanced.sectionDividerStyle.get(), SectionDividerStyle::chevron);
}

TEST_F(SettingsSnapshotTest, ApplyingTheDefaultSnapshotsLeavesSettingsOutsideThemAlone) {
    setEveryLiveValueAside();
    // A default snapshot carries the built-in values, so applying it resets the settings it
    // covers: the rehide interval goes from 40 back to 15.
    applySnapshot(general, GeneralSettingsSnapshot{});
    applySnapshot(advanced, AdvancedSettingsSnapshot{});
    time.runUntilIdle();
    // Still true from the values set aside, since neither default snapshot carries these two
    // settings.
    EXPECT_TRUE(general.simpleMode.get());
    EXPECT_TRUE(advanced.enableDiagnosticLogging.get());
    EXPECT_EQ(general.zelIcon.get(), Defaults::defaultZelIconSet());
    EXPECT_EQ(general.rehideInterval.get(), 15);
    EXPECT_EQ(advanced.iconRefreshInterval.get(), 0.25);
    EXPECT_EQ(advanced.searchSectionOrder.get(),
              (std::vector<SectionName>{SectionName::visible, SectionName::hidden, SectionName::alwaysHidden}));
    EXPECT_FALSE(advanced.enableAlwaysHiddenSection.get());
}

// What a snapshot's odd values leave of the live settings, each applied over the values set aside.
TEST_F(SettingsSnapshotTest, OutOfRangeAndAbsentValuesLeaveTheLiveValue) {
    // A case changes snapshots taken from the live models, and its check reads those models after
    // both were applied. The values set aside are what a skipped entry should leave behind.
    struct Case {
        const char* description;
        std::function<void(GeneralSettingsSnapshot&, AdvancedSettingsSnapshot&)> change;
        std::function<void()> check;
    };
    // For the rehide strategy, 7 and -1 are skipped and focusedApp stays, while 1 is still in
    // range and gives timed. For the divider style 2 is already too high. An absent temporary-show
    // interval keeps the live 9, but an absent last custom icon clears the live one.
    const std::vector<Case> cases = {
        {"a rehide strategy above the range", [](auto& snapshot, auto&) { snapshot.rehideStrategyRawValue = 7; },
         [&] { EXPECT_EQ(general.rehideStrategy.get(), RehideStrategy::focusedApp); }},
        {"a negative rehide strategy", [](auto& snapshot, auto&) { snapshot.rehideStrategyRawValue = -1; },
         [&] { EXPECT_EQ(general.rehideStrategy.get(), RehideStrategy::focusedApp); }},
        {"the last rehide strategy", [](auto& snapshot, auto&) { snapshot.rehideStrategyRawValue = 1; },
         [&] { EXPECT_EQ(general.rehideStrategy.get(), RehideStrategy::timed); }},
        {"a divider style above the range", [](auto&, auto& snapshot) { snapshot.sectionDividerStyle = 2; },
         [&] { EXPECT_EQ(advanced.sectionDividerStyle.get(), SectionDividerStyle::chevron); }},
        {"no temporary-show interval", [](auto& snapshot, auto&) { snapshot.tempShowInterval.reset(); },
         [&] { EXPECT_EQ(general.tempShowInterval.get(), 9); }},
        {"no last custom icon clears the live one", [](auto& snapshot, auto&) { snapshot.lastCustomZelIcon.reset(); },
         [&] { EXPECT_EQ(general.lastCustomZelIcon.get(), std::nullopt); }},
        {"the last custom icon wins over what the icon's setter remembers",
         [](auto& snapshot, auto&) {
             // Setting a custom icon makes the model remember it as the last custom one. The
             // snapshot's own, here absent, must therefore be applied after the icon; the other
             // way round, the star would remain remembered.
             snapshot.zelIcon = ControlItemImageSet{ControlItemImageSet::Name::custom, ControlItemImage::symbol("star"),
                                                    ControlItemImage::symbol("star.fill")};
             snapshot.lastCustomZelIcon.reset();
         },
         [&] { EXPECT_EQ(general.lastCustomZelIcon.get(), std::nullopt); }},
        {"names of no section in the search order are skipped",
         [](auto&, auto& snapshot) { snapshot.searchSectionOrder = {"hidden", "menu"}; },
         [&] {
             // The expected list comes from the same decoder the settings use, so the next line
             // pins by hand that "hidden" comes first. "menu" names no section and leaves no
             // trace.
             EXPECT_EQ(advanced.searchSectionOrder.get(), AdvancedSettings::decodeSectionNames({"hidden"}));
             EXPECT_EQ(advanced.searchSectionOrder.get().front(), SectionName::hidden);
         }},
    };
    for (const Case& snapshotCase : cases) {
        SCOPED_TRACE(snapshotCase.description);
        // Every case starts from the same live values, as the previous one may have changed them.
        setEveryLiveValueAside();
        general.lastCustomZelIcon.set(kSnapshotCustomIcon);
        GeneralSettingsSnapshot generalSnapshot = GeneralSettingsSnapshot::of(general);
        generalSnapshot.showOnHover = false;  // every other value is applied alongside
        AdvancedSettingsSnapshot advancedSnapshot = AdvancedSettingsSnapshot::of(advanced);
        snapshotCase.change(generalSnapshot, advancedSnapshot);
        applySnapshot(general, generalSnapshot);
        applySnapshot(advanced, advancedSnapshot);
        time.runUntilIdle();
        snapshotCase.check();
        // Live showOnHover was true, so false here shows that the odd value did not keep the rest
        // of the snapshot from being applied.
        EXPECT_FALSE(general.showOnHover.get());
    }
}

}  // namespace
}  // namespace vell
