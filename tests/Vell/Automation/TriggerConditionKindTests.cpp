/*
 * Checks trigger conditions as plain values, without asking whether any of them holds: how kinds
 * map to and from raw texts, what a fresh condition of a kind contains, what survives a change of
 * kind or newly typed text, and how each condition reads as a line. Each test walks tables or
 * samples and labels its row checks, so one bad row is reported and the rest still run. The
 * description test alone needs a fixture, because its lines depend on installed applications, a
 * calendar and an instant.
 */
#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Automation/UserCalendar.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Vell/Automation/Support/ConditionSamples.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using Kind = TriggerConditionKind;
using Input = ConditionValuePrompt::Input;

// The full set means every day. A daily window turns into it when it becomes a weekly one, and the
// description test expects it to add no day names to the line.
const std::set<ScheduleWeekday> kEveryWeekday(kAllScheduleWeekdays.begin(), kAllScheduleWeekdays.end());

// Row n is compared with kind n, so the order of the rows is itself under test. Adding, moving or
// retitling a kind needs the matching edit in this table.
TEST(TriggerConditionKindTest, KindsStandInMenuOrderWithTheirRawTextsTitlesAndPrompts) {
    const struct {
        const char* raw;
        const char* title;
        Input input;
        // Filled in just for the rows whose input is text. The other inputs expect an empty string
        // here, including the Bluetooth device, although its condition holds a text too.
        const char* placeholder;
    } table[] = {
        {"batteryBelow", "Battery is below", Input::percentage, ""},
        {"batteryAtOrAbove", "Battery is at or above", Input::percentage, ""},
        {"onACPower", "Connected to power", Input::none, ""},
        {"onBatteryPower", "Running on battery", Input::none, ""},
        {"charging", "Battery is charging", Input::none, ""},
        {"frontmostApp", "App is frontmost", Input::application, ""},
        {"appRunning", "App is running", Input::application, ""},
        {"networkConnected", "Network is connected", Input::none, ""},
        {"vpnActive", "VPN is active", Input::none, ""},
        {"wifiSSID", "Connected to Wi-Fi network", Input::text, "Network name"},
        {"bluetoothConnected", "Bluetooth device is connected", Input::bluetoothDevice, ""},
        {"audioOutput", "Audio output device", Input::text, "Device name contains"},
        {"externalDisplay", "External display is connected", Input::none, ""},
        {"externalDrive", "External drive is connected", Input::none, ""},
        {"externalVolumeNamed", "External drive is named", Input::text, "Drive name"},
        {"removableDrive", "Removable drive is connected", Input::none, ""},
        {"networkVolume", "Network volume is mounted", Input::none, ""},
        {"externalVolumeUUID", "External volume ID is", Input::text, "Volume UUID"},
        {"schedule", "During time window", Input::timeWindow, ""},
        {"focusActive", "Any Focus is active", Input::none, ""},
        {"focusModeNamed", "Focus Filter profile is", Input::text, "Vell profile name (e.g. Work Layout)"},
        {"nearLocation", "Near a location", Input::location, ""},
        {"energyMode", "Energy Mode is", Input::energyMode, ""},
        {"thermalPressure", "Thermal pressure", Input::thermalLevel, ""},
        {"cameraInUse", "Camera is in use", Input::none, ""},
        {"microphoneInUse", "Microphone is in use", Input::none, ""},
        {"scriptResult", "Script result", Input::script, ""},
        {"imageChanged", "Menu bar icon changed", Input::imageReference, ""},
        {"itemSeekingAttention", "Menu bar icon is asking for attention", Input::attentionItem, ""},
    };
    const auto& kinds = allTriggerConditionKinds();
    // A mismatch has to end the test, because the loop below indexes the table by the number of
    // kinds: with 30 kinds and these 29 rows, index 29 would read past its end.
    ASSERT_EQ(kinds.size(), std::size(table));
    for (std::size_t index = 0; index < kinds.size(); ++index) {
        SCOPED_TRACE(table[index].raw);
        EXPECT_EQ(rawValue(kinds[index]), table[index].raw);
        // The lookup yields an optional, so an unknown raw text fails this comparison instead of
        // passing as some default kind.
        EXPECT_EQ(triggerConditionKind(table[index].raw), kinds[index]);
        EXPECT_EQ(title(kinds[index]), table[index].title);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(valuePrompt(kinds[index]), (ConditionValuePrompt{table[index].input, table[index].placeholder}));
    }
    // Weekly schedules are a case of condition but no kind of their own, so their case name must
    // not be found. The next line shows that the lookup minds case: schedule is known, Schedule is
    // not.
    EXPECT_EQ(triggerConditionKind("weeklySchedule"), std::nullopt);
    EXPECT_EQ(triggerConditionKind("Schedule"), std::nullopt);
}

// There are more cases than kinds, so the way from condition to kind cannot be reversed in
// general. What must hold is the other direction: the initial condition of a kind reports that
// same kind.
TEST(TriggerConditionKindTest, EveryConditionHasItsKindAndEveryKindStartsWithAConditionOfItself) {
    for (const TriggerCondition& condition : sampleConditionOfEveryCase()) {
        SCOPED_TRACE(condition.caseName());
        const Kind kind = condition.kind();
        // Two cases share a kind with another one: a weekly schedule counts as schedule, and Low
        // Power Mode as energyMode. Other samples are checked only by the round trip below.
        if (condition.caseName() == "weeklySchedule") {
            EXPECT_EQ(kind, Kind::schedule);
        } else if (condition.caseName() == "lowPowerMode") {
            EXPECT_EQ(kind, Kind::energyMode);
        }
        // The round trip compares kinds, not conditions: a lowPowerMode sample has the kind
        // energyMode, whose initial condition is an EnergyMode matching low.
        EXPECT_EQ(TriggerCondition::initial(kind).kind(), kind);
    }
    // Starting values that an editor of conditions would see first. Schedules count minutes from
    // midnight, so 540 and 1020 are 09:00 and 17:00. Texts start empty, which the satisfaction
    // rules treat as not yet filled in for apps and focus names.
    const struct {
        Kind kind;
        TriggerCondition condition;
    } initials[] = {
        {Kind::batteryBelow, {cnd::BatteryBelow{20}}},
        {Kind::batteryAtOrAbove, {cnd::BatteryAtOrAbove{80}}},
        {Kind::appRunning, {cnd::AppRunning{""}}},
        {Kind::focusModeNamed, {cnd::FocusMode{""}}},
        {Kind::externalDisplay, {cnd::ExternalDisplayConnected{}}},
        {Kind::schedule, {cnd::WeeklySchedule{540, 1020, kEveryWeekday}}},
        {Kind::nearLocation, {cnd::NearLocation{0, 0, 150, ""}}},
        {Kind::energyMode, {cnd::EnergyMode{EnergyModeMatch::low}}},
        {Kind::thermalPressure, {cnd::ThermalPressure{ThermalLevel::serious}}},
        {Kind::scriptResult, {cnd::ScriptResult{"", ""}}},
        {Kind::imageChanged, {cnd::ImageChanged{""}}},
        {Kind::itemSeekingAttention, {cnd::ItemSeekingAttention{""}}},
    };
    for (const auto& row : initials) {
        EXPECT_EQ(TriggerCondition::initial(row.kind), row.condition) << rawValue(row.kind);
    }
}

TEST(TriggerConditionKindTest, ChangingKindKeepsWhatBothKindsShare) {
    // Has both hashes and a byte of data but no comparison mode, the one field that the change of
    // kind is expected to fill in.
    const cnd::ImageChanged reference{"com.example.clock:Clock", 7, 9, std::nullopt, std::vector<std::uint8_t>{1}};
    // Copied from the reference and altered in one field, so the comparison also proves that the
    // hashes 7 and 9 and the byte come through untouched.
    cnd::ImageChanged referenceMadeFuzzy = reference;
    referenceMadeFuzzy.comparisonMode = ImageComparisonMode::fuzzy;
    const TriggerCondition exactReference{cnd::ImageChanged{"x:y", 1, 2, ImageComparisonMode::exact, std::nullopt}};
    const TriggerCondition location{cnd::NearLocation{52.5, 13.4, 90, "Office"}};
    // A single day, so that a change to the same kind would be caught if it widened the window to
    // the whole week.
    const TriggerCondition weekly{cnd::WeeklySchedule{60, 120, {ScheduleWeekday::monday}}};
    const TriggerCondition script{cnd::ScriptResult{"/bin/check", "ok"}};
    // A value is carried over only between kinds that mean the same thing by it. A threshold of 35
    // passes between the battery cases and a bundle identifier between the app cases, but com.a
    // typed as a Wi-Fi name does not become an app, nor the reverse. Without a shared value the
    // result equals the initial condition of the target kind.
    const struct {
        const char* what;
        // Changing to the kind a condition already has is not always a plain copy: a daily
        // schedule gains all seven days, Low Power Mode becomes an EnergyMode matching low, and an
        // image without a mode becomes fuzzy.
        TriggerCondition from;
        Kind to;
        // Image and attention conditions share just the item identifier. Going from the exact
        // reference to attention keeps x:y and drops its hashes and mode, so going back would
        // start without a reference.
        TriggerCondition expected;
    } rows[] = {
        {"between the battery cases", {cnd::BatteryBelow{35}}, Kind::batteryAtOrAbove, {cnd::BatteryAtOrAbove{35}}},
        {"to battery from elsewhere", {cnd::Charging{}}, Kind::batteryAtOrAbove, {cnd::BatteryAtOrAbove{80}}},
        {"below from elsewhere", {cnd::VPNActive{}}, Kind::batteryBelow, {cnd::BatteryBelow{20}}},
        {"between the app cases", {cnd::FrontmostApp{"com.a"}}, Kind::appRunning, {cnd::AppRunning{"com.a"}}},
        {"to an app from text", {cnd::WifiSSID{"com.a"}}, Kind::frontmostApp, {cnd::FrontmostApp{""}}},
        {"text carried untrimmed", {cnd::WifiSSID{"  Home  "}}, Kind::externalVolumeUUID,
         {cnd::ExternalVolumeUUID{"  Home  "}}},
        {"text to the Focus name", {cnd::AudioOutput{"AirPods"}}, Kind::focusModeNamed, {cnd::FocusMode{"AirPods"}}},
        {"text from no text", {cnd::AppRunning{"com.a"}}, Kind::bluetoothConnected, {cnd::BluetoothConnected{""}}},
        {"daily to weekly on all days", {cnd::Schedule{60, 120}}, Kind::schedule,
         {cnd::WeeklySchedule{60, 120, kEveryWeekday}}},
        {"weekly unchanged", weekly, Kind::schedule, weekly},
        {"schedule from elsewhere", {cnd::BatteryBelow{5}}, Kind::schedule,
         {cnd::WeeklySchedule{540, 1020, kEveryWeekday}}},
        {"location unchanged", location, Kind::nearLocation, location},
        {"location from elsewhere", {cnd::FocusActive{}}, Kind::nearLocation, {cnd::NearLocation{0, 0, 150, ""}}},
        {"energy unchanged", {cnd::EnergyMode{EnergyModeMatch::high}}, Kind::energyMode,
         {cnd::EnergyMode{EnergyModeMatch::high}}},
        {"Low Power Mode to energy", {cnd::LowPowerMode{}}, Kind::energyMode, {cnd::EnergyMode{EnergyModeMatch::low}}},
        {"thermal level kept", {cnd::ThermalPressure{ThermalLevel::critical}}, Kind::thermalPressure,
         {cnd::ThermalPressure{ThermalLevel::critical}}},
        {"thermal from elsewhere", {cnd::CameraInUse{}}, Kind::thermalPressure,
         {cnd::ThermalPressure{ThermalLevel::serious}}},
        {"script unchanged", script, Kind::scriptResult, script},
        {"script from elsewhere", {cnd::Charging{}}, Kind::scriptResult, {cnd::ScriptResult{"", ""}}},
        {"image without mode made fuzzy", {reference}, Kind::imageChanged, {referenceMadeFuzzy}},
        {"image with mode kept", exactReference, Kind::imageChanged, exactReference},
        {"attention to image", {cnd::ItemSeekingAttention{"a:b"}}, Kind::imageChanged, {cnd::ImageChanged{"a:b"}}},
        {"image from elsewhere", {cnd::WifiSSID{"a:b"}}, Kind::imageChanged, {cnd::ImageChanged{""}}},
        {"image to attention", exactReference, Kind::itemSeekingAttention, {cnd::ItemSeekingAttention{"x:y"}}},
        {"attention from elsewhere", {cnd::AppRunning{"a:b"}}, Kind::itemSeekingAttention,
         {cnd::ItemSeekingAttention{""}}},
        {"a kind without value", {cnd::BatteryBelow{5}}, Kind::removableDrive, {cnd::RemovableDriveConnected{}}},
    };
    for (const auto& row : rows) {
        // The rows are const, so the change must return a new condition and leave the source as it
        // was.
        EXPECT_EQ(row.from.changingKind(row.to), row.expected) << row.what;
    }
}

// Volume names and identifiers lose their surrounding white space as they are typed; the other
// texts keep it, since a network name may really begin or end with a space. Conditions without a
// single free text, such as an app or a script, come back unchanged.
TEST(TriggerConditionKindTest, OnlyTheVolumeTextsAreTrimmedWhenTyped) {
    const struct {
        TriggerCondition condition;
        TriggerCondition typed;
    } rows[] = {
        {{cnd::WifiSSID{"old"}}, {cnd::WifiSSID{" Home \n"}}},
        {{cnd::BluetoothConnected{}}, {cnd::BluetoothConnected{" Home \n"}}},
        {{cnd::AudioOutput{}}, {cnd::AudioOutput{" Home \n"}}},
        {{cnd::FocusMode{}}, {cnd::FocusMode{" Home \n"}}},
        {{cnd::ExternalVolumeNamed{}}, {cnd::ExternalVolumeNamed{"Home"}}},
        {{cnd::ExternalVolumeUUID{}}, {cnd::ExternalVolumeUUID{"Home"}}},
        {{cnd::AppRunning{"com.a"}}, {cnd::AppRunning{"com.a"}}},
        {{cnd::ScriptResult{"/a", "b"}}, {cnd::ScriptResult{"/a", "b"}}},
    };
    for (const auto& row : rows) {
        // One input with a space on both sides and a line break at the end serves all rows, so a
        // difference between them comes from the condition alone.
        EXPECT_EQ(row.condition.withTextValue(" Home \n"), row.typed) << row.condition.caseName();
    }
}

// Supplies what a line may draw on besides the condition itself. The simulated world and platform
// come from the base class.
class TriggerConditionDescriptionTest : public sim::test::SimulatedMacTest {
protected:
    // Must stay declared before the sources, as members are initialised in order of declaration
    // and the sources are built from it. The locale is German, yet the expected lines have English
    // day names and 24-hour times.
    UserCalendar calendar{"UTC", "de_DE"};
    // A fixed instant, noon UTC on 18 December 2026, keeps the lines independent of the day the
    // test runs.
    ConditionTextSources sources{platform.workspace(), calendar,
                                 std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{12}};
};

TEST_F(TriggerConditionDescriptionTest, EveryConditionReadsAsItsLine) {
    // The name shown comes from the bundle's path, Text Editor, and not from the name Editor
    // Bundle. An identifier that is not installed, com.example.gone, is shown as it stands.
    world.installApplication({"com.example.editor", "Editor Bundle", "/Applications/Text Editor.app"});
    // Percentages round halves away from zero, 20.5 to 21 and -2.5 to -3, and -0.4 gives 0 without
    // a sign. Distances drop the fraction instead: 150.9 gives 150. Infinite, NaN and huge values
    // must still give text, which a plain conversion to an integer could not guarantee.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // An empty value falls back to a general phrase. Volume texts are trimmed first, so three
    // spaces count as empty there, while a Wi-Fi name of one space is quoted as it is.
    const struct {
        TriggerCondition condition;
        // Days are listed from Sunday on, whatever order the row gives, and an empty set reads as
        // no days. A script goes by the last part of its path, even after a trailing slash. For an
        // image without a mode, a perceptual hash of 0 is a reference, but an exact hash alone is
        // not.
        std::string line;
    } rows[] = {
        {{cnd::BatteryBelow{20.5}}, "Battery is below 21%"},
        {{cnd::BatteryBelow{20.4}}, "Battery is below 20%"},
        {{cnd::BatteryBelow{-0.4}}, "Battery is below 0%"},
        {{cnd::BatteryBelow{-2.5}}, "Battery is below -3%"},
        {{cnd::BatteryBelow{1e20}}, "Battery is below 100000000000000000000%"},
        {{cnd::BatteryBelow{kInfinity}}, "Battery is below inf%"},
        {{cnd::BatteryBelow{std::nan("")}}, "Battery is below nan%"},
        {{cnd::BatteryAtOrAbove{79.5}}, "Battery is at or above 80%"},
        {{cnd::OnACPower{}}, "Connected to power"},
        {{cnd::OnBatteryPower{}}, "Running on battery"},
        {{cnd::Charging{}}, "Battery is charging"},
        {{cnd::FrontmostApp{""}}, "An app is frontmost"},
        {{cnd::FrontmostApp{"com.example.editor"}}, "Text Editor is frontmost"},
        {{cnd::AppRunning{""}}, "An app is running"},
        {{cnd::AppRunning{"com.example.gone"}}, "com.example.gone is running"},
        {{cnd::NetworkConnected{}}, "Network is connected"},
        {{cnd::VPNActive{}}, "VPN is active"},
        {{cnd::WifiSSID{""}}, "On a Wi-Fi network"},
        {{cnd::WifiSSID{" "}}, "On Wi-Fi \u201C \u201D"},
        {{cnd::BluetoothConnected{""}}, "A Bluetooth device is connected"},
        {{cnd::BluetoothConnected{"Keys"}}, "\u201CKeys\u201D is connected"},
        {{cnd::AudioOutput{""}}, "Audio output device"},
        {{cnd::AudioOutput{"Pods"}}, "Audio output is \u201CPods\u201D"},
        {{cnd::ExternalDisplayConnected{}}, "External display is connected"},
        {{cnd::ExternalDriveConnected{}}, "External drive is connected"},
        {{cnd::RemovableDriveConnected{}}, "A removable drive is connected"},
        {{cnd::NetworkVolumeConnected{}}, "A network volume is mounted"},
        {{cnd::ExternalVolumeNamed{"   "}}, "A named external drive is connected"},
        {{cnd::ExternalVolumeNamed{" Backup "}}, "External drive \u201CBackup\u201D is connected"},
        {{cnd::ExternalVolumeUUID{"\n"}}, "A specific external volume is mounted"},
        {{cnd::ExternalVolumeUUID{" 0A-1B "}}, "Volume with ID \u201C0A-1B\u201D is mounted"},
        {{cnd::Schedule{540, 1020}}, "Between 09:00 and 17:00"},
        {{cnd::WeeklySchedule{540, 1020, kEveryWeekday}}, "Between 09:00 and 17:00"},
        {{cnd::WeeklySchedule{60, 90, {ScheduleWeekday::monday, ScheduleWeekday::sunday}}},
         "Between 01:00 and 01:30 on Sun, Mon"},
        {{cnd::WeeklySchedule{60, 90, {}}}, "Between 01:00 and 01:30 on no days"},
        {{cnd::FocusActive{}}, "A Focus is active"},
        {{cnd::FocusMode{""}}, "A Focus mode is active"},
        {{cnd::FocusMode{"Work"}}, "Focus Filter profile is \u201CWork\u201D"},
        {{cnd::NearLocation{1, 2, 150.9, ""}}, "Within 150m of a saved location"},
        {{cnd::NearLocation{1, 2, -0.5, "Home"}}, "Within 0m of \u201CHome\u201D"},
        {{cnd::NearLocation{1, 2, -kInfinity, ""}}, "Within -infm of a saved location"},
        {{cnd::EnergyMode{EnergyModeMatch::low}}, "Low Power Mode is on"},
        {{cnd::EnergyMode{EnergyModeMatch::notLow}}, "Low Power Mode is off"},
        {{cnd::EnergyMode{EnergyModeMatch::automatic}}, "Energy Mode is Automatic"},
        {{cnd::EnergyMode{EnergyModeMatch::high}}, "Energy Mode is High Power"},
        {{cnd::LowPowerMode{}}, "Low Power Mode is on"},
        {{cnd::ThermalPressure{ThermalLevel::fair}}, "Thermal pressure is fair or higher"},
        {{cnd::ThermalPressure{ThermalLevel::serious}}, "Thermal pressure is serious or higher"},
        {{cnd::ThermalPressure{ThermalLevel::critical}}, "Thermal pressure is critical"},
        {{cnd::CameraInUse{}}, "Camera is in use"},
        {{cnd::MicrophoneInUse{}}, "Microphone is in use"},
        {{cnd::ScriptResult{"", ""}}, "a script exits 0"},
        {{cnd::ScriptResult{"/Users/me/check.sh", ""}}, "check.sh exits 0"},
        {{cnd::ScriptResult{"/Users/me/scripts/", "ready"}}, "scripts outputs \u201Cready\u201D"},
        {{cnd::ImageChanged{"a:b", std::nullopt, 5}}, "An icon changed (capture a reference)"},
        {{cnd::ImageChanged{"a:b", 0}}, "A watched icon changed"},
        {{cnd::ItemSeekingAttention{"a:b"}}, "An icon is asking for attention"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.condition.displayText(sources), row.line) << row.condition.caseName();
    }
}

}  // namespace
}  // namespace vell::test
