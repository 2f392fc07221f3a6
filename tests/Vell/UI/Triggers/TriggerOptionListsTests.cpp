/*
 * Checks the functions that prepare what the trigger pane offers and says: the items, applications
 * and Bluetooth devices to pick from, the condition kinds on offer, the triggers in conflict and
 * the texts for a status. They take their data as arguments and return a value, so the tests
 * compare tables of input and expected result without building a widget. Lists are compared in
 * order, because sorting is part of what is checked. Only the item and gating tests need fixtures,
 * for stored names and feature flags.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/UI/Triggers/TriggerGating.h"
#include "Vell/UI/Triggers/TriggerOptions.h"
#include "Vell/UI/Triggers/TriggerStatusTexts.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Kind = TriggerConditionKind;
using Status = MenuBarItemTriggerRuntimeStatus;

// The index tells apart items that share bundle and title: index 0 gives "com.s:One" and index 1
// gives "com.s:One:1".
MenuBarItemTag optionTag(const char* bundle, const char* title, int index = 0) {
    return {MenuBarItemTag::Namespace::string(bundle), title, std::nullopt, index};
}

// Items named by the person, so that their names need no running application.
class TriggerItemOptionsTest : public sim::test::SimulatedMacTest {
protected:
    // Stores the names under each tag's full identifier, index included, so two instances can be
    // given the same name on purpose. The dictionary is set as a whole, so a second call would
    // drop the names of the first; make all items of a test in one call, before asking for
    // options.
    std::vector<MenuBarItem> named(const std::vector<std::pair<MenuBarItemTag, std::string>>& items) {
        PlistDictionary names;
        std::vector<MenuBarItem> made;
        for (const auto& [tag, name] : items) {
            names.emplace(tag.tagIdentifier(), PlistValue(name));
            made.push_back(itemWithTag(tag, std::nullopt));
        }
        defaults.set("MenuBarItemCustomNames", names);
        return made;
    }

    FreshStandardDefaults standardDefaults;
    // Refers into the member above, which therefore has to be declared first.
    UserDefaults& defaults = standardDefaults.defaults();
};

TEST_F(TriggerItemOptionsTest, MovableHideableItemsAreSortedCaselessTellingSharedNamesApartByTheirIdentifiers) {
    const std::vector<MenuBarItem> items = named({{optionTag("com.b", "Banana"), "Banana"},
                                                  {MenuBarItemTag::clock(), "Clock"},
                                                  {optionTag("com.a", "apple"), "apple"},
                                                  {optionTag("com.s", "One"), "Spacer"},
                                                  {optionTag("com.s", "One", 1), "Spacer"}});
    // Without regard to case "apple" comes before "Banana"; by code point it would come after. The
    // two items named "Spacer" get their identifiers added to the name, and the one with index 1
    // keeps ":1" in its identifier but loses it in the base.
    EXPECT_THAT(triggerItemOptions(items, platform.workspace()),
                ElementsAre(TriggerItemOption{"com.a:apple", "apple", "com.a:apple"},
                            TriggerItemOption{"com.b:Banana", "Banana", "com.b:Banana"},
                            TriggerItemOption{"com.s:One", "Spacer \u2014 com.s:One", "com.s:One"},
                            TriggerItemOption{"com.s:One:1", "Spacer \u2014 com.s:One:1", "com.s:One"}))
        << "the clock cannot be moved; the base identifier never carries the instance index";
}

TEST_F(TriggerItemOptionsTest, NamesEqualButForCaseKeepTheirOrder) {
    const std::vector<MenuBarItem> items = named({{optionTag("com.x", "X"), "mail"}, {optionTag("com.y", "Y"), "Mail"}});
    const auto options = triggerItemOptions(items, platform.workspace());
    // The two names tie when case is ignored, so the input order decides and "mail" stays first. A
    // tie broken by code point would put "Mail" first and fail here.
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].id, "com.x:X");
    EXPECT_EQ(options[1].id, "com.y:Y");
}

RunningApplication runningApp(std::optional<std::string> bundle, std::string name,
                              ActivationPolicy policy = ActivationPolicy::regular) {
    RunningApplication application;
    application.bundleIdentifier = std::move(bundle);
    application.localizedName = std::move(name);
    application.activationPolicy = policy;
    return application;
}

TEST(TriggerAppOptionsTest, RegularApplicationsWithABundleOnceEachNamedOrElseByTheirBundle) {
    const std::vector<RunningApplication> running = {
        runningApp("com.z.zed", "zed"),          runningApp("com.a.mail", "Mail"),
        runningApp("com.a.mail", "Mail again"),  runningApp(std::nullopt, "Loose"),
        runningApp("com.agent", "Agent", ActivationPolicy::accessory),
        runningApp("com.daemon", "Daemon", ActivationPolicy::prohibited),
        runningApp("com.b.nameless", "")};
    // Seven applications leave three. The one without a bundle, the accessory and the prohibited
    // one drop out, and the second "com.a.mail" gives way to the first, so the name is "Mail" and
    // not "Mail again". The empty name falls back to its bundle, which is also what it is sorted
    // by, ahead of "Mail" when case is ignored.
    EXPECT_THAT(triggerAppOptions(running),
                ElementsAre(TriggerAppOption{"com.b.nameless", "com.b.nameless"}, TriggerAppOption{"com.a.mail", "Mail"},
                            TriggerAppOption{"com.z.zed", "zed"}));
}

TEST(TriggerBluetoothOptionsTest, OneOptionPerNameConnectedWhenAnyIsSortedByCodePoint) {
    // The two entries for "apple" become one, connected because one of them is. Capitals have
    // lower code points than small letters, so "Zed" comes before "apple", unlike in the item and
    // application lists.
    EXPECT_THAT(triggerBluetoothOptions({{"apple", false}, {"Banana", false}, {"apple", true}, {"Zed", false}}),
                ElementsAre(TriggerBluetoothOption{"Banana", false}, TriggerBluetoothOption{"Zed", false},
                            TriggerBluetoothOption{"apple", true}));
    EXPECT_THAT(triggerBluetoothOptions({}), IsEmpty());
}

class TriggerGatingTest : public VirtualTimeFixture {
protected:
    FreshStandardDefaults standardDefaults;
    // Built from the defaults above, so it must stay declared after them; it is also destroyed
    // before them.
    TriggerFeatureFlagsManager flags{standardDefaults.defaults()};
};

TEST_F(TriggerGatingTest, OnlyTheKindsOfSwitchedOnFeaturesAreOfferedInMenuOrder) {
    EXPECT_THAT(enabledConditionKinds(flags), ElementsAre(Kind::batteryBelow, Kind::batteryAtOrAbove, Kind::onACPower,
                                                          Kind::onBatteryPower, Kind::charging));
    // Each case names only what its flags add to the five battery and power kinds, which are
    // offered with no flag at all. Flag and kind names don't always correspond: "lowPowerMode"
    // brings the energyMode kind, while "energyMode" alone adds nothing. Flags that change how a
    // trigger works, such as "compoundConditions", add no kind either.
    const struct {
        std::set<std::string> enabled;
        std::vector<Kind> added;
    } cases[] = {
        {{"lowPowerMode"}, {Kind::energyMode}},
        {{"energyMode"}, {}},
        {{"externalDrive"},
         {Kind::externalDrive, Kind::externalVolumeNamed, Kind::removableDrive, Kind::networkVolume,
          Kind::externalVolumeUUID}},
        {{"recordingDevices"}, {Kind::cameraInUse, Kind::microphoneInUse}},
        {{"focusMode", "bluetooth"}, {Kind::bluetoothConnected, Kind::focusActive, Kind::focusModeNamed}},
        {{"compoundConditions", "invertAction", "advancedOptions"}, {}},
    };
    for (const auto& testCase : cases) {
        // Replaces the whole set of flags, so a case doesn't inherit kinds from the one before it.
        flags.setEnabledRawValues(testCase.enabled);
        std::vector<Kind> expected{Kind::batteryBelow, Kind::batteryAtOrAbove, Kind::onACPower, Kind::onBatteryPower,
                                   Kind::charging};
        expected.insert(expected.end(), testCase.added.begin(), testCase.added.end());
        // The first flag serves as the case's name in a failure, so a case needs at least one
        // flag.
        EXPECT_THAT(enabledConditionKinds(flags), ElementsAreArray(expected)) << *testCase.enabled.begin();
    }
}

// `number` must be a single digit, as it fills the last of the twelve digits in the final group.
// With two digits the text would be too long for a UUID, and the parsed result is used without a
// check.
UUID conflictID(int number) { return *UUID::parse("00000000-0000-4000-8000-00000000000" + std::to_string(number)); }

// The trigger is enabled unless the caller changes it, which is why the disabled one below is
// adjusted after it is made.
MenuBarItemTrigger aimedAt(int number, std::string identifier, std::optional<std::string> base = std::nullopt,
                           std::vector<TriggerTargetItem> more = {}) {
    return {.id = conflictID(number),
            .itemIdentifier = std::move(identifier),
            .itemBaseIdentifier = std::move(base),
            .additionalItems = std::move(more)};
}

TEST(TriggerConflictsTest, EnabledTriggersSharingAnItemConflictAsItsOptionOrStoredIdentifierResolves) {
    // The options are picked for their bases: "com.b:B" belongs to one option only, while
    // "com.c:C" is shared by two. The cases on stale identifiers depend on this difference.
    const std::vector<TriggerItemOption> options = {
        {"com.a:A", "A", "com.a:A"}, {"com.b:B:1", "B", "com.b:B"}, {"com.c:C", "C1", "com.c:C"},
        {"com.c:C:1", "C2", "com.c:C"}};
    MenuBarItemTrigger disabled = aimedAt(3, "com.a:A");
    disabled.isEnabled = false;
    const struct {
        const char* what;
        std::vector<MenuBarItemTrigger> triggers;
        std::set<UUID> conflicting;
    } cases[] = {
        {"two on one option", {aimedAt(1, "com.a:A"), aimedAt(2, "com.a:A")}, {conflictID(1), conflictID(2)}},
        {"a disabled one neither conflicts nor causes one", {aimedAt(1, "com.a:A"), disabled}, {}},
        {"one naming an item twice", {aimedAt(1, "com.a:A", std::nullopt, {{"com.a:A", "A", std::nullopt}})}, {}},
        {"an additional target", {aimedAt(1, "com.x:X", std::nullopt, {{"com.a:A", "A", std::nullopt}}),
                                  aimedAt(2, "com.a:A")},
         {conflictID(1), conflictID(2)}},
        {"a stale identifier found through its one base", {aimedAt(1, "com.b:B:7", "com.b:B"), aimedAt(2, "com.b:B:1")},
         {conflictID(1), conflictID(2)}},
        {"a base two options share resolves to neither", {aimedAt(1, "com.c:C:9", "com.c:C"), aimedAt(2, "com.c:C")},
         {}},
        {"stored identifiers of no option still meet", {aimedAt(1, "com.gone:G"), aimedAt(2, "com.gone:G")},
         {conflictID(1), conflictID(2)}},
        {"empty targets claim nothing", {aimedAt(1, ""), aimedAt(2, "")}, {}},
    };
    // In the stale case "com.b:B:7" is no option, but its base leads to "com.b:B:1" alone, so it
    // meets the second trigger there. "com.c:C:9" has a base that fits two options, so it is not
    // matched to either and doesn't meet the trigger on "com.c:C". Identifiers that resolve to no
    // option are compared as stored, and empty ones are left out, or two triggers without a target
    // would conflict.
    for (const auto& testCase : cases) {
        EXPECT_EQ(conflictingTriggerIDs(testCase.triggers, options), testCase.conflicting) << testCase.what;
    }
}

TEST(TriggerStatusTextsTest, EachStatusHasItsLabelColourAndExplanation) {
    using Case = Status::Case;
    // An overridden status carries the names of the triggers above it, joined with a comma, and
    // falls back to a general sentence when the list is empty. Colours with three numbers are
    // opaque; the fourth, 128, makes the black of "Off" and "Idle" about half transparent, and
    // QColor's comparison includes it.
    const struct {
        Status status;
        const char* label;
        QColor colour;
        const char* explanation;
    } cases[] = {
        {Status::overridden({"Work", "Home"}), "Overridden", {255, 149, 0}, "Overridden by Work, Home."},
        {Status::overridden({}), "Overridden", {255, 149, 0}, "A higher-priority trigger currently owns this item."},
        {Status::of(Case::off), "Off", {0, 0, 0, 128}, "This trigger is turned off."},
        {Status::of(Case::inactive), "Inactive", {255, 149, 0},
         "A condition this trigger needs is turned off in Trigger Sources."},
        {Status::of(Case::settling), "Settling", {255, 204, 0},
         "The condition changed and is waiting for its settle delay before moving the item."},
        {Status::of(Case::moving), "Moving", {0, 122, 255}, "The trigger has queued or started the menu bar item move."},
        {Status::of(Case::active), "Active", {52, 199, 89}, "The reveal decision was applied."},
        {Status::of(Case::idle), "Idle", {0, 0, 0, 128}, "No reveal is currently applied."},
        {Status::of(Case::pending), "Pending", {255, 204, 0}, "The condition is true, but no move has been queued yet."},
        {Status::of(Case::deferred), "Deferred", {255, 149, 0},
         "The move was deferred because another layout operation is in progress."},
        {Status::of(Case::unavailable), "Unavailable", {255, 149, 0},
         "The target item or required menu bar controls are not available."},
        {Status::of(Case::failed), "Failed", {255, 59, 48}, "The item move was attempted but failed."},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(statusLabel(testCase.status), testCase.label);
        EXPECT_EQ(statusColour(testCase.status), testCase.colour) << testCase.label;
        EXPECT_EQ(statusExplanation(testCase.status), testCase.explanation) << testCase.label;
    }
}

}  // namespace
}  // namespace vell::test
