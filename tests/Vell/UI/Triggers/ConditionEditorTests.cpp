/*
 * Checks the functions behind the trigger condition editor: the entries its menus offer, the
 * conversion between minutes and clock times, the reading and writing of single condition values,
 * and the notes under a trigger. Conditions are treated as values: a write takes the stored
 * condition and returns a new one, and a condition of an unsuited case comes back unchanged. Edits
 * to a trigger's list of conditions go through a binding over the whole trigger. Most tests run a
 * table of cases and print the failing row's label or input.
 */
#include "Vell/Automation/UserCalendar.h"
#include "Vell/UI/Kit/LocaleListText.h"
#include "Vell/UI/Triggers/ConditionMenus.h"
#include "Vell/UI/Triggers/ConditionValueBindings.h"
#include "Vell/UI/Triggers/TriggerConditionHelpers.h"
#include "Vell/UI/Triggers/TriggerConditionList.h"
#include "Vell/UI/Triggers/TriggerConditionNotes.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Kind = TriggerConditionKind;
using Day = ScheduleWeekday;

// Tests start from a fresh trigger and overwrite just the fields they are about, so the other
// fields keep the defaults of the pane.
MenuBarItemTrigger someTrigger() { return TriggersPaneModel::freshTrigger(UUID::random()); }

// Titles and tags are compared apart, because an entry's visible text can differ from the value it
// stands for, and two entries can even share a title.
template <class Value>
std::vector<std::string> titles(const std::vector<ZelPickerOption<Value>>& entries) {
    std::vector<std::string> shown;
    for (const auto& entry : entries) shown.push_back(entry.title);
    return shown;
}
template <class Value>
std::vector<Value> tags(const std::vector<ZelPickerOption<Value>>& entries) {
    std::vector<Value> shown;
    for (const auto& entry : entries) shown.push_back(entry.tag);
    return shown;
}

// The presets are 50, 100, 150, 300, 500 and 1000. A stored radius that is none of them is put in
// its sorted place, at either end if need be, and one that is a preset is not listed twice.
TEST(TriggerConditionHelpersTest, TheRadiusOptionsHoldTheStoredRadiusInOrder) {
    struct Case {
        double current;
        std::vector<double> options;
    };
    const std::vector<Case> cases = {
        {100, {50, 100, 150, 300, 500, 1000}},
        {250, {50, 100, 150, 250, 300, 500, 1000}},
        {20, {20, 50, 100, 150, 300, 500, 1000}},
        {2000, {50, 100, 150, 300, 500, 1000, 2000}},
        {150.5, {50, 100, 150, 150.5, 300, 500, 1000}},
    };
    for (const Case& each : cases) EXPECT_EQ(radiusOptions(each.current), each.options) << each.current;
    EXPECT_THAT(titles(radiusEntries(150.5)), ElementsAre("50 m", "100 m", "150 m", "150 m", "300 m", "500 m", "1000 m"))
        << "a radius shows its whole metres and stands for its exact value";
    // Two entries now read "150 m". Only the tag tells them apart, and it has to keep the
    // fraction, or choosing the entry would change the stored radius.
    EXPECT_EQ(tags(radiusEntries(150.5))[3], 150.5);
}

// A zone whose clocks go forward at 02:00 on 29 March 2026 and back at 03:00 on 25 October 2026.
class ScheduleTimesTest : public ::testing::Test {
protected:
    static WallInstant utc(int month, int day, int hour, int minute, int second = 0) {
        // sys_days counts from midnight UTC, so the instants don't depend on the time zone of the
        // machine running the test.
        const std::chrono::sys_days date = std::chrono::year{2026} / month / day;
        return WallInstant(date + std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second));
    }
    // Zone and locale are fixed here, since the expected minutes hold only for Berlin's offsets:
    // one hour ahead of UTC in winter, two in summer.
    const UserCalendar berlin{"Europe/Berlin", "en_US"};
};

TEST_F(ScheduleTimesTest, MinutesSinceMidnightCountHoursAndMinutesOfTheLocalTimeDroppingSeconds) {
    struct Case {
        WallInstant date;  // UTC; Berlin is an hour ahead in January
        std::int64_t minutes;
    };
    // The first row is 07:30:59 in Berlin, 7 * 60 + 30 = 450 with the seconds dropped. 23:00 UTC
    // on 4 January is already midnight of the 5th, so 0, and 22:59:59 is 23:59 local time, the
    // largest result, 1439.
    const std::vector<Case> cases = {
        {utc(1, 5, 6, 30, 59), 450},
        {utc(1, 5, 6, 30), 450},
        {utc(1, 4, 23, 0), 0},
        {utc(1, 5, 22, 59, 59), 1439},
        {utc(7, 5, 5, 30), 450},  // summer time, two hours ahead
    };
    for (const Case& each : cases) EXPECT_EQ(minutesSinceMidnight(each.date, berlin), each.minutes);
}

TEST_F(ScheduleTimesTest, APickerShowsTodayAtTheStoredTimeTheNextExistingWhenSkippedAndTheFirstWhenRepeated) {
    struct Case {
        const char* what;
        WallInstant now;
        std::int64_t minutes;
        WallInstant shown;
    };
    // On an ordinary winter day 450 is 07:30 local time, 06:30 UTC. On 29 March 150 (02:30) is
    // skipped, and the next existing time, 03:00 summer time, is 01:00 UTC. On 25 October the
    // first 02:30 is still summer time, so 00:30 UTC and not 01:30. Minutes outside 0 to 1439 give
    // back now unchanged.
    const std::vector<Case> cases = {
        {"an ordinary day", utc(1, 5, 12, 0), 450, utc(1, 5, 6, 30)},
        {"02:30 does not exist on the day the clocks go forward: 03:00 is next", utc(3, 29, 12, 0), 150,
         utc(3, 29, 1, 0)},
        {"02:30 comes twice on the day the clocks go back", utc(10, 25, 12, 0), 150, utc(10, 25, 0, 30)},
        {"minutes past the day name no time", utc(1, 5, 12, 0), 1440, utc(1, 5, 12, 0)},
        {"nor do minutes before it", utc(1, 5, 12, 0), -1, utc(1, 5, 12, 0)},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(dateForMinutesSinceMidnight(each.minutes, berlin, each.now), each.shown) << each.what;
    }
    // Converting there and back is not the identity on this day: 150 is shown as 03:00, which
    // reads as 180. Writing back what a picker shows would therefore alter the stored time.
    EXPECT_EQ(minutesSinceMidnight(dateForMinutesSinceMidnight(150, berlin, utc(3, 29, 12, 0)), berlin), 180)
        << "the skipped time reads back as the one shown";
}

// The days a daily schedule stands for. Being a set, it compares equal whatever order the days
// were added in.
const std::set<Day> kEveryDay = {kAllScheduleWeekdays.begin(), kAllScheduleWeekdays.end()};

TEST(ConditionValueBindingsTest, EachControlReadsItsOwnCaseAndADefaultForAnyOther) {
    // On AC power carries no percentage, text, times or place, so each reader asked about it has
    // to fall back on its default.
    const TriggerCondition other{cnd::OnACPower{}};
    EXPECT_EQ(batteryPercentage({cnd::BatteryAtOrAbove{35}}), 35);
    EXPECT_EQ(batteryPercentage(other), 50);
    EXPECT_EQ(applicationBundleID({cnd::AppRunning{"com.example.mail"}}), "com.example.mail");
    EXPECT_EQ(applicationBundleID(other), "");
    EXPECT_EQ(conditionText({cnd::AudioOutput{"AirPods"}}), "AirPods");
    EXPECT_EQ(conditionText({cnd::ExternalVolumeUUID{"ABC"}}), "ABC");
    EXPECT_EQ(conditionText({cnd::FocusMode{"Work"}}), "Work");
    EXPECT_EQ(conditionText(other), "");
    // The extra parentheses are needed because the preprocessor would split the macro's argument
    // at a comma that stands only inside braces.
    EXPECT_EQ(scheduleTimes({cnd::Schedule{60, 120}}), (ScheduleTimes{60, 120}));
    // The default times are 09:00 (540) and 17:00 (1020).
    EXPECT_EQ(scheduleTimes(other), (ScheduleTimes{540, 1020}));
    EXPECT_EQ(scheduleWeekdays({cnd::Schedule{60, 120}}), kEveryDay) << "a daily schedule holds on every day";
    EXPECT_EQ(scheduleWeekdays({cnd::WeeklySchedule{60, 120, {Day::monday}}}), std::set<Day>{Day::monday});
    // The default place is 0, 0 with a radius of 150, one of the preset radii, and no label.
    EXPECT_EQ(nearLocation(other), (cnd::NearLocation{0, 0, 150, ""}));
    EXPECT_EQ(energyModeMatch({cnd::EnergyMode{EnergyModeMatch::automatic}}), EnergyModeMatch::automatic);
    // The Low Power Mode condition holds no match of its own and is read as low, so one control
    // can show both cases.
    EXPECT_EQ(energyModeMatch({cnd::LowPowerMode{}}), EnergyModeMatch::low);
    EXPECT_EQ(thermalLevel({cnd::ThermalPressure{ThermalLevel::critical}}), ThermalLevel::critical);
    EXPECT_EQ(thermalLevel(other), ThermalLevel::serious);
}

TEST(ConditionValueBindingsTest, EachWriteBuildsTheSameCaseKeepingTheRestAndLeavesAnyOtherCaseAsItIs) {
    using Write = std::function<TriggerCondition(const TriggerCondition&)>;
    // Each row applies one control's write to a stored condition and compares the whole result, so
    // a field lost on the way fails as well as a wrong new value.
    struct Case {
        const char* control;
        TriggerCondition stored;
        Write write;
        TriggerCondition expected;
    };
    const TriggerCondition other{cnd::Charging{}};
    const Write percentage = [](const TriggerCondition& c) { return withBatteryPercentage(c, 64); };
    // The spaces at both ends show that the bundle ID is stored exactly as given.
    const Write application = [](const TriggerCondition& c) { return withApplicationBundleID(c, " com.example.b "); };
    // Spaces at both ends and a line break show which cases trim. The external volume's name and
    // UUID come out as "Name"; the network, Bluetooth, audio output and Focus cases keep the text
    // untouched.
    const Write text = [](const TriggerCondition& c) { return c.withTextValue("  Name \n"); };
    // Changes the start alone by reading the current end and writing both. For a condition without
    // times the end read is the default 1020, which has no effect because the write returns that
    // condition as it was.
    const Write start = [](const TriggerCondition& c) { return withScheduleTimes(c, {1320, scheduleTimes(c).endMinutes}); };
    // Setting the days turns a daily schedule into a weekly one with the same times, here 60 and
    // 120.
    const Write days = [](const TriggerCondition& c) { return withScheduleWeekdays(c, {Day::friday}); };
    const Write centre = [](const TriggerCondition& c) { return withLocationCentre(c, 52.5, 13.4); };
    const Write radius = [](const TriggerCondition& c) { return withLocationRadius(c, 500); };
    const Write label = [](const TriggerCondition& c) { return withLocationLabel(c, " Home "); };
    const Write energy = [](const TriggerCondition& c) { return withEnergyModeMatch(c, EnergyModeMatch::automatic); };
    const Write thermal = [](const TriggerCondition& c) { return withThermalLevel(c, ThermalLevel::critical); };
    // Four different values, so that a write which drops or swaps one of them is noticed.
    const cnd::NearLocation home{1, 2, 150, "Home"};
    // Some writes change the case as well as the value. Any change to a daily schedule gives a
    // weekly one, with every day if only the times were set, and a Low Power Mode condition
    // becomes an energy mode. An end before the start is kept and not swapped: 540 to 360 becomes
    // 1320 to 360, 22:00 to 06:00.
    const std::vector<Case> cases = {
        {"battery below", {cnd::BatteryBelow{20}}, percentage, {cnd::BatteryBelow{64}}},
        {"battery at or above", {cnd::BatteryAtOrAbove{80}}, percentage, {cnd::BatteryAtOrAbove{64}}},
        {"battery on another case", other, percentage, other},
        {"frontmost app, untrimmed", {cnd::FrontmostApp{"a"}}, application, {cnd::FrontmostApp{" com.example.b "}}},
        {"app running", {cnd::AppRunning{"a"}}, application, {cnd::AppRunning{" com.example.b "}}},
        {"application on another case", other, application, other},
        {"Wi-Fi as typed", {cnd::WifiSSID{"a"}}, text, {cnd::WifiSSID{"  Name \n"}}},
        {"Bluetooth as typed", {cnd::BluetoothConnected{"a"}}, text, {cnd::BluetoothConnected{"  Name \n"}}},
        {"audio output as typed", {cnd::AudioOutput{"a"}}, text, {cnd::AudioOutput{"  Name \n"}}},
        {"Focus profile as typed", {cnd::FocusMode{"a"}}, text, {cnd::FocusMode{"  Name \n"}}},
        {"drive name trimmed", {cnd::ExternalVolumeNamed{"a"}}, text, {cnd::ExternalVolumeNamed{"Name"}}},
        {"volume UUID trimmed", {cnd::ExternalVolumeUUID{"a"}}, text, {cnd::ExternalVolumeUUID{"Name"}}},
        {"text on another case", other, text, other},
        {"a daily schedule becomes weekly on every day", {cnd::Schedule{540, 360}}, start,
         {cnd::WeeklySchedule{1320, 360, kEveryDay}}},
        {"a weekly schedule keeps its days", {cnd::WeeklySchedule{540, 1020, {Day::monday}}}, start,
         {cnd::WeeklySchedule{1320, 1020, {Day::monday}}}},
        {"times on another case", other, start, other},
        {"days of a daily schedule keep its times", {cnd::Schedule{60, 120}}, days,
         {cnd::WeeklySchedule{60, 120, {Day::friday}}}},
        {"days on another case", other, days, other},
        {"centre keeps radius and label", {home}, centre, {cnd::NearLocation{52.5, 13.4, 150, "Home"}}},
        {"radius keeps the rest", {home}, radius, {cnd::NearLocation{1, 2, 500, "Home"}}},
        {"label as typed", {home}, label, {cnd::NearLocation{1, 2, 150, " Home "}}},
        {"location on another case", other, centre, other},
        {"energy mode", {cnd::EnergyMode{EnergyModeMatch::low}}, energy, {cnd::EnergyMode{EnergyModeMatch::automatic}}},
        {"a stored Low Power Mode becomes an energy mode", {cnd::LowPowerMode{}}, energy,
         {cnd::EnergyMode{EnergyModeMatch::automatic}}},
        {"energy on another case", other, energy, other},
        {"thermal", {cnd::ThermalPressure{ThermalLevel::fair}}, thermal, {cnd::ThermalPressure{ThermalLevel::critical}}},
        {"thermal on another case", other, thermal, other},
    };
    for (const Case& each : cases) EXPECT_EQ(each.write(each.stored), each.expected) << each.control;
}

TEST(ConditionMenusTest, StoredChoicesThatAreNoLongerOfferedStaySelectable) {
    (void)offscreenApplication();
    const std::vector<Kind> kinds = {Kind::batteryBelow, Kind::wifiSSID};
    // The current kind is already among those offered, so it isn't added again. In the next check
    // nearLocation is not offered and is appended at the end, which keeps the stored kind
    // selectable.
    EXPECT_THAT(titles(conditionKindEntries(Kind::wifiSSID, kinds)),
                ElementsAre("Battery is below", "Connected to Wi-Fi network"));
    EXPECT_THAT(tags(conditionKindEntries(Kind::nearLocation, kinds)),
                ElementsAre(Kind::batteryBelow, Kind::wifiSSID, Kind::nearLocation));

    const std::vector<TriggerAppOption> apps = {{"com.example.mail", "Mail"}, {"com.example.notes", "Notes"}};
    // With no app stored, a prompt with an empty tag leads the list, so the picker has an entry
    // matching the empty selection.
    EXPECT_THAT(titles(applicationEntries("", apps)), ElementsAre("Choose an app…", "Mail", "Notes"));
    EXPECT_EQ(tags(applicationEntries("", apps)).front(), "");
    // A stored app missing from the list leads it, with its bundle ID and a remark as title. The
    // tag is the bare ID, so keeping the selection leaves the stored value as it was.
    EXPECT_THAT(titles(applicationEntries("com.example.gone", apps)),
                ElementsAre("com.example.gone (not running)", "Mail", "Notes"));
    EXPECT_THAT(tags(applicationEntries("com.example.gone", apps)).front(), "com.example.gone");
    // A stored app that is in the list needs neither the prompt nor an extra entry.
    EXPECT_THAT(titles(applicationEntries("com.example.notes", apps)), ElementsAre("Mail", "Notes"));

    EXPECT_THAT(titles(thermalEntries()), ElementsAre("Fair or higher", "Serious or higher", "Critical"));
}

TEST(TriggerConditionListTest, MatchOffersAnyOfOnlyWithAdditionalConditionsAndKeepsTheStoredCombinator) {
    struct Case {
        const char* what;
        std::size_t additional;
        TriggerCombinator combinator;
        bool compoundEnabled;
        bool shows;
        std::vector<std::string> entries;
    };
    // The combinator shows when the feature is on, or when the stored one is not "all", so that a
    // stored "none of" stays visible with the feature off. "Any of" stands in the middle once
    // there is an additional condition. Without one it appears only if already stored, and then at
    // the end.
    const std::vector<Case> cases = {
        {"feature off, all", 0, TriggerCombinator::all, false, false, {"All of", "None of"}},
        {"feature off, none of", 0, TriggerCombinator::noneOf, false, true, {"All of", "None of"}},
        {"feature on, no additional", 0, TriggerCombinator::all, true, true, {"All of", "None of"}},
        {"feature on, one additional", 1, TriggerCombinator::all, true, true, {"All of", "Any of", "None of"}},
        {"any of after the last was removed", 0, TriggerCombinator::any, true, true, {"All of", "None of", "Any of"}},
    };
    for (const Case& each : cases) {
        MenuBarItemTrigger trigger = someTrigger();
        // A count of 0 leaves the list empty, whatever the fresh trigger held.
        trigger.additionalConditions.assign(each.additional, TriggerCondition{cnd::Charging{}});
        trigger.combinator = each.combinator;
        EXPECT_EQ(showsCombinator(trigger, each.compoundEnabled), each.shows) << each.what;
        EXPECT_EQ(titles(combinatorEntries(trigger)), each.entries) << each.what;
    }
}

TEST(TriggerConditionListTest, AdditionalConditionsAreEditedByPositionAndAPositionPastTheEndIsIgnored) {
    MenuBarItemTrigger stored = someTrigger();
    stored.additionalConditions = {{cnd::WifiSSID{"one"}}, {cnd::WifiSSID{"two"}}};
    int writes = 0;
    // Stands in for the pane's storage: get returns the current trigger, set replaces all of it
    // and counts the write. The lambdas refer to stored and writes, so these are declared first.
    const ViewBinding<MenuBarItemTrigger> trigger{[&] { return stored; },
                                                  [&](MenuBarItemTrigger next) {
                                                      stored = std::move(next);
                                                      ++writes;
                                                  }};
    // Bound to position 1 and not to the condition now there. After a removal before it, the same
    // binding means another condition or none.
    const ViewBinding<TriggerCondition> second = additionalConditionBinding(trigger, 1);
    second.set({cnd::WifiSSID{"TWO"}});
    EXPECT_EQ(stored.additionalConditions[1], (TriggerCondition{cnd::WifiSSID{"TWO"}}));

    removeAdditionalCondition(trigger, 0);
    EXPECT_THAT(stored.additionalConditions, ElementsAre(TriggerCondition{cnd::WifiSSID{"TWO"}}));
    // Removing position 0 moved "TWO" there and left nothing at 1. A binding held by a row about
    // to vanish can still be read, and gets a fixed condition instead of reading outside the list.
    EXPECT_EQ(second.get(), (TriggerCondition{cnd::OnACPower{}})) << "past the end reads the placeholder";
    // The edits above were counted too, so the count starts again. It has to stay at 0: an ignored
    // edit doesn't even write the same trigger back.
    writes = 0;
    second.set({cnd::WifiSSID{"late"}});
    removeAdditionalCondition(trigger, 1);
    EXPECT_EQ(writes, 0) << "past the end, writes and removal are ignored";

    // The first kind offered decides the new condition, here Wi-Fi with an empty name. With no
    // kinds offered a battery condition at 20 is added, so appending still has a result. New
    // conditions go to the end.
    appendAdditionalCondition(trigger, {Kind::wifiSSID, Kind::batteryBelow});
    appendAdditionalCondition(trigger, {});
    EXPECT_THAT(stored.additionalConditions,
                ElementsAre(TriggerCondition{cnd::WifiSSID{"TWO"}}, TriggerCondition{cnd::WifiSSID{""}},
                            TriggerCondition{cnd::BatteryBelow{20}}));
}

TEST(TriggerConditionNotesTest, TheNotesFollowTheirRulesInOrder) {
    (void)offscreenApplication();
    const std::string offNote = "This condition is turned off in Trigger Sources, so the trigger won't run.";
    const std::string conflictNote =
        "Another enabled trigger also targets this item. Priority runs top to bottom; the first active trigger wins.";
    const std::string noNameNote =
        "While this trigger is on, it controls its target's section and your saved layout no longer applies to it.";
    // The names here are joined with plain commas, unlike those in the section note, which follow
    // the locale's way of writing lists.
    const std::string overriddenNote = "Overridden by Work, Home. Move this trigger above them to give it priority.";
    const auto overridden = MenuBarItemTriggerRuntimeStatus::overridden({"Work", "Home"});
    const auto idle = MenuBarItemTriggerRuntimeStatus::of(MenuBarItemTriggerRuntimeStatus::Case::idle);
    struct Case {
        const char* what;
        bool isEnabled;
        bool conditionActive;
        bool hasConflict;
        MenuBarItemTriggerRuntimeStatus status;
        std::vector<std::string> notes;
    };
    // The notes keep a fixed order: source off, conflict, section control, overridden. For an
    // enabled trigger the state of its sources decides between the first and the third, so the two
    // don't appear together even in the fullest rows. A disabled trigger gets neither, and an
    // overridden status without names adds no note.
    const std::vector<Case> cases = {
        {"enabled, sources on", true, true, false, idle, {noNameNote}},
        {"enabled, a source off", true, false, false, idle, {offNote}},
        {"disabled shows neither", false, false, false, idle, {}},
        {"every note", true, false, true, overridden, {offNote, conflictNote, overriddenNote}},
        {"conflict and section", true, true, true, overridden, {conflictNote, noNameNote, overriddenNote}},
        {"overridden by nobody", false, true, false, MenuBarItemTriggerRuntimeStatus::overridden({}), {}},
    };
    for (const Case& each : cases) {
        TriggerRowState state{.trigger = someTrigger()};
        state.trigger.isEnabled = each.isEnabled;
        state.conditionActive = each.conditionActive;
        state.hasConflict = each.hasConflict;
        state.liveStatus = each.status;
        std::vector<std::string> shown;
        // No item options are passed, so no target can be resolved to a name and the section note
        // takes its general wording.
        for (const TriggerConditionNote& note : triggerConditionNotes(state, {})) shown.push_back(note.text);
        EXPECT_EQ(shown, each.notes) << each.what;
    }
    TriggerRowState state{.trigger = someTrigger()};
    state.liveStatus = overridden;
    state.hasConflict = true;
    std::vector<std::string> symbols;
    // The symbols are checked apart from the texts, on a state with three notes at once. The last
    // belongs to the overridden note, which closes the list.
    for (const TriggerConditionNote& note : triggerConditionNotes(state, {})) symbols.push_back(note.symbol);
    EXPECT_THAT(symbols, ElementsAre("exclamationmark.triangle.fill", "bolt.fill", "arrow.up.circle.fill"));
}

TEST(TriggerConditionNotesTest, TheSectionNoteNamesTheItemsTheTargetsResolveTo) {
    (void)offscreenApplication();
    const std::vector<TriggerItemOption> options = {{"com.apple.clock:Clock", "Clock", "com.apple.clock:Clock"},
                                                    {"com.example:Mail", "Mail", "com.example:Mail"}};
    MenuBarItemTrigger trigger = someTrigger();
    trigger.itemIdentifier = "com.apple.clock:Clock";
    // Neither additional item adds a name: one is not among the options, although the trigger
    // stores a title for it, and the other is empty. Only Clock is left, so the message uses the
    // singular.
    trigger.additionalItems = {{"com.example:Gone", "Gone", std::nullopt}, {"", "", std::nullopt}};
    EXPECT_EQ(sectionControlMessage(trigger, options),
              "This trigger controls Clock's section. Your saved layout no longer applies to it.");

    // A second item that resolves switches the message to the plural, "them". The expected text is
    // built with the same joining function, because the default locale decides the word between
    // the names.
    trigger.additionalItems.push_back({"com.example:Mail", "Mail", std::nullopt});
    EXPECT_EQ(sectionControlMessage(trigger, options),
              "This trigger controls the section of " + joinedAsLocaleList({"Clock", "Mail"}) +
                  ". Your saved layout no longer applies to them.");

    // Without any target there is nothing to name, and the message falls back to the general
    // wording.
    trigger.itemIdentifier.clear();
    trigger.additionalItems.clear();
    EXPECT_EQ(sectionControlMessage(trigger, options),
              "While this trigger is on, it controls its target's section and your saved layout no longer applies to "
              "it.");
}

// The locale is passed explicitly, so the result doesn't depend on the machine. American English
// writes a comma before the last "and" from three names on, German uses "und", and a single name
// stays as it is. joinedWithCommas takes no locale and adds no joining word.
TEST(LocaleListTextTest, NamesAreJoinedAsTheLocaleListsThem) {
    EXPECT_EQ(joinedAsLocaleList({"Clock", "Mail"}, "en_US"), "Clock and Mail");
    EXPECT_EQ(joinedAsLocaleList({"Clock", "Mail", "Wi-Fi"}, "en_US"), "Clock, Mail, and Wi-Fi");
    EXPECT_EQ(joinedAsLocaleList({"Uhr", "Post"}, "de_DE"), "Uhr und Post");
    EXPECT_EQ(joinedAsLocaleList({"Clock"}, "en_US"), "Clock");
    EXPECT_EQ(joinedWithCommas({"Work", "Home"}), "Work, Home");
}

}  // namespace
}  // namespace vell::test
