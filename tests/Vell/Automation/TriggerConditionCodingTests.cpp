/*
 * Pins down the JSON form of trigger conditions and of image comparison references, in both
 * directions. Reading is checked against exact values and exact failure texts, writing against the
 * exact dumped text, and a sample of every case is sent through both. Further tests cover the
 * conversion inside lists and records, the raw values of the enumerations, and the agreement of
 * equality and hashing. Two helpers turn a decoding failure into one line of text, so accepted and
 * refused input can be compared the same way.
 */
#include "Platform/Coding/Json.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "Shared/Messages/MessageValue.h"
#include "Vell/Automation/ImageComparisonReference.h"
#include "Vell/Automation/TriggerCondition.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "tests/Vell/Automation/Support/ConditionSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>
#include <variant>

namespace vell::test {
namespace {

using Json = nlohmann::json;
namespace cnd = vell::conditions;

// "kind at a.b: description", the parts of a decoding failure a reader of the trigger list sees.
std::string conditionFailureText(const MessageDecodingError& error) {
    // Indexed by the numeric value of the error's kind, so the names must stand in the order of
    // its enumerators. A new kind needs its name here, at the same position.
    static constexpr const char* kKinds[] = {"typeMismatch", "keyNotFound", "dataCorrupted"};
    std::string path;
    // Joins the keys with dots and puts none before the first: "weeklySchedule", "weekdays" and
    // "1" become "weeklySchedule.weekdays.1". A failure at the top has no keys and gives an empty
    // path, hence texts that begin with "typeMismatch at :".
    for (const std::string& key : error.codingPath()) path += (path.empty() ? "" : ".") + key;
    return std::string(kKinds[static_cast<int>(error.kind())]) + " at " + path + ": " + error.debugDescription();
}

// Returns the condition or the text of the failure, so one comparison serves both kinds of row.
// Only decoding errors are caught; text that is not JSON at all throws past this function.
std::variant<TriggerCondition, std::string> decodedCondition(const std::string& text) {
    try {
        return TriggerCondition::decode(Json::parse(text));
    } catch (const MessageDecodingError& error) {
        return conditionFailureText(error);
    }
}

TEST(TriggerConditionCodingTest, ReadsOnlyTheOneFormAndSaysWhyOtherInputFails) {
    // Expected wherever the object does not hold exactly one known case name: none, two, only an
    // unknown one, or one in the wrong letter case. The path is empty because the object itself is
    // at fault.
    const std::string wrongKeyCount = "typeMismatch at : Invalid number of keys found, expected one.";
    // The accepted rows show how much reading tolerates. Unknown members are ignored, both next to
    // the case name and inside its fields. Text keeps its surrounding spaces, and numbers are not
    // checked for range, so a percentage of 150 or a start at minute -5 is read as it stands.
    // Weekdays form a set counted from Sunday as 1: [3,2,2] becomes Monday and Tuesday.
    const struct {
        // For an optional field null means the same as leaving it out, while null in a required
        // one such as the percentage is a type mismatch. An absent required field is reported as a
        // missing key instead.
        const char* json;
        // Hashes use the whole unsigned 64-bit range. 18446744073709551615 is the largest value
        // and is read; one more no longer fits, is parsed as a floating-point number and appears
        // as 1.8446744073709552e+19 in the failure. Image data must be complete Base64: "AAEC"
        // gives the bytes 0, 1 and 2, while "AAE" lacks its padding and is refused.
        std::variant<TriggerCondition, std::string> expected;
    } cases[] = {
        {R"({"batteryBelow":{"percentage":20}})", TriggerCondition{cnd::BatteryBelow{20}}},
        {R"({"batteryAtOrAbove":{"percentage":12.5}})", TriggerCondition{cnd::BatteryAtOrAbove{12.5}}},
        {R"({"onACPower":{},"comment":"kept for the kitchen"})", TriggerCondition{cnd::OnACPower{}}},
        {R"({"onACPower":{"percentage":3,"note":true}})", TriggerCondition{cnd::OnACPower{}}},
        {R"({"frontmostApp":{"bundleID":" com.example.App ","extra":1}})",
         TriggerCondition{cnd::FrontmostApp{" com.example.App "}}},
        {R"({"energyMode":{"_0":"notLow"}})", TriggerCondition{cnd::EnergyMode{EnergyModeMatch::notLow}}},
        {R"({"thermalPressure":{"atLeast":2}})", TriggerCondition{cnd::ThermalPressure{ThermalLevel::serious}}},
        {R"({"weeklySchedule":{"startMinutes":540,"endMinutes":1020,"weekdays":[]}})",
         TriggerCondition{cnd::WeeklySchedule{540, 1020, {}}}},
        {R"({"weeklySchedule":{"startMinutes":-5,"endMinutes":99999,"weekdays":[3,2,2]}})",
         TriggerCondition{cnd::WeeklySchedule{-5, 99999, {ScheduleWeekday::monday, ScheduleWeekday::tuesday}}}},
        {R"({"nearLocation":{"latitude":52,"longitude":-13.5,"radiusMeters":0,"label":""}})",
         TriggerCondition{cnd::NearLocation{52, -13.5, 0, ""}}},
        {R"({"imageChanged":{"itemIdentifier":"a:b"}})", TriggerCondition{cnd::ImageChanged{"a:b"}}},
        {R"({"imageChanged":{"itemIdentifier":"a:b","referenceHash":null,"comparisonMode":null}})",
         TriggerCondition{cnd::ImageChanged{"a:b"}}},
        {R"({"imageChanged":{"itemIdentifier":"a:b","referenceHash":18446744073709551615,
             "referenceExactHash":0,"comparisonMode":"fuzzy","referenceImageData":"AAEC"}})",
         TriggerCondition{cnd::ImageChanged{"a:b", std::numeric_limits<std::uint64_t>::max(), 0, ImageComparisonMode::fuzzy,
                                       std::vector<std::uint8_t>{0, 1, 2}}}},
        {R"({"batteryBelow":{"percentage":150}})", TriggerCondition{cnd::BatteryBelow{150}}},

        {"[]", "typeMismatch at : Expected a keyed container but found an unkeyed list."},
        {"{}", wrongKeyCount},
        {R"({"comment":{}})", wrongKeyCount},
        {R"({"onACPower":{},"charging":{}})", wrongKeyCount},
        {R"({"OnACPower":{}})", wrongKeyCount},
        {R"({"onACPower":true})", "typeMismatch at onACPower: Expected a keyed container but found a flag."},
        {R"({"batteryBelow":{}})", "keyNotFound at batteryBelow.percentage: No value for key \"percentage\"."},
        {R"({"batteryBelow":{"percentage":null}})",
         "typeMismatch at batteryBelow.percentage: Expected a number but found null."},
        {R"({"batteryBelow":{"percentage":"20"}})",
         "typeMismatch at batteryBelow.percentage: Expected a number but found text."},
        {R"({"schedule":{"startMinutes":540.5,"endMinutes":600}})",
         "typeMismatch at schedule.startMinutes: Expected a signed 64-bit integer but found 540.5."},
        {R"({"schedule":{"startMinutes":540}})", "keyNotFound at schedule.endMinutes: No value for key \"endMinutes\"."},
        {R"({"thermalPressure":{"atLeast":0}})",
         "dataCorrupted at thermalPressure.atLeast: Cannot initialize ThermalLevel from invalid Int value 0"},
        {R"({"thermalPressure":{"atLeast":4}})",
         "dataCorrupted at thermalPressure.atLeast: Cannot initialize ThermalLevel from invalid Int value 4"},
        {R"({"energyMode":{"_0":"medium"}})",
         "dataCorrupted at energyMode._0: Cannot initialize EnergyModeMatch from invalid String value \"medium\""},
        {R"({"energyMode":{"match":"low"}})", "keyNotFound at energyMode._0: No value for key \"_0\"."},
        {R"({"imageChanged":{"itemIdentifier":"a","comparisonMode":"Exact"}})",
         "dataCorrupted at imageChanged.comparisonMode: Cannot initialize ImageComparisonMode from invalid String "
         "value \"Exact\""},
        {R"({"imageChanged":{"itemIdentifier":"a","referenceHash":-1}})",
         "typeMismatch at imageChanged.referenceHash: Expected an unsigned 64-bit integer but found -1."},
        {R"({"imageChanged":{"itemIdentifier":"a","referenceHash":18446744073709551616}})",
         "typeMismatch at imageChanged.referenceHash: Expected an unsigned 64-bit integer but found "
         "1.8446744073709552e+19."},
        {R"({"imageChanged":{"itemIdentifier":"a","referenceImageData":"AAE"}})",
         "dataCorrupted at imageChanged.referenceImageData: Encountered Data is not valid Base64."},
        {R"({"imageChanged":{"referenceHash":1}})",
         "keyNotFound at imageChanged.itemIdentifier: No value for key \"itemIdentifier\"."},
        {R"({"weeklySchedule":{"startMinutes":0,"endMinutes":1,"weekdays":[1,8]}})",
         "dataCorrupted at weeklySchedule.weekdays.1: Cannot initialize ScheduleWeekday from invalid Int value 8"},
        {R"({"weeklySchedule":{"startMinutes":0,"endMinutes":1,"weekdays":[0]}})",
         "dataCorrupted at weeklySchedule.weekdays.0: Cannot initialize ScheduleWeekday from invalid Int value 0"},
        {R"({"weeklySchedule":{"startMinutes":0,"endMinutes":1,"weekdays":2}})",
         "typeMismatch at weeklySchedule.weekdays: Expected an unkeyed list but found 2."},
        {R"({"scriptResult":{"path":"/x.sh"}})",
         "keyNotFound at scriptResult.expectedOutput: No value for key \"expectedOutput\"."},
    };
    for (const auto& testCase : cases) {
        // A condition and a text are different alternatives of the variant and never compare
        // equal, so input wrongly accepted or wrongly refused fails here as well.
        EXPECT_EQ(decodedCondition(testCase.json), testCase.expected) << testCase.json;
    }
}

// A record holding conditions reads each through the JSON library, and a failure names the place in the record.
TEST(TriggerConditionCodingTest, ARecordsConditionFailsAtItsOwnPath) {
    // The first element is a proper condition and the second names two cases, so the failure has
    // to carry the index 1, counted from zero, after the name of the list.
    const Json trigger = Json::parse(R"({"additionalConditions":[{"charging":{}},{"charging":{},"vpnActive":{}}]})");
    // Starts with an empty path, so the paths in failures begin at the record's own members.
    const messages::MessageValue record(trigger, {});
    const auto conditions = record["additionalConditions"];
    try {
        // The decoding function is handed over to be applied to the elements. An exception is
        // expected, and the line after this one is reached only when none comes.
        conditions.list(&messages::MessageValue::decode<TriggerCondition>);
        ADD_FAILURE() << "read two cases as one";
    } catch (const MessageDecodingError& error) {
        EXPECT_EQ(conditionFailureText(error),
                  "typeMismatch at additionalConditions.1: Invalid number of keys found, expected one.");
    }
    // Here the JSON library converts the whole vector through its own hooks, without a call to
    // encoded() or decode() in the test. Writing and reading back must give the same conditions.
    const Json written = std::vector<TriggerCondition>{{cnd::Charging{}}, {cnd::FocusMode{"Work"}}};
    EXPECT_EQ(written.dump(), R"([{"charging":{}},{"focusMode":{"name":"Work"}}])");
    EXPECT_EQ(written.get<std::vector<TriggerCondition>>(),
              (std::vector<TriggerCondition>{{cnd::Charging{}}, {cnd::FocusMode{"Work"}}}));
}

// The texts are compared character by character, so they also fix the details. Members come in
// alphabetical order, which puts "endMinutes" before "startMinutes", and floating-point fields
// keep their decimal point, so 20 is written as 20.0.
TEST(TriggerConditionCodingTest, WritesOneCaseMemberWithItsLabelledFields) {
    const struct {
        // Absent optional fields are left out, not written as null. Weekdays are written in
        // ascending order whatever the order given: Saturday and Sunday become [1,7]. The single
        // image byte 0xFF becomes "/w==", two characters and two of padding.
        TriggerCondition condition;
        const char* json;
    } cases[] = {
        {{cnd::BatteryBelow{20}}, R"({"batteryBelow":{"percentage":20.0}})"},
        {{cnd::OnACPower{}}, R"({"onACPower":{}})"},
        {{cnd::EnergyMode{EnergyModeMatch::notLow}}, R"({"energyMode":{"_0":"notLow"}})"},
        {{cnd::ThermalPressure{ThermalLevel::serious}}, R"({"thermalPressure":{"atLeast":2}})"},
        {{cnd::ImageChanged{"a:b"}}, R"({"imageChanged":{"itemIdentifier":"a:b"}})"},
        {{cnd::ImageChanged{"a:b", std::numeric_limits<std::uint64_t>::max(), std::nullopt, std::nullopt,
                       std::vector<std::uint8_t>{0xFF}}},
         R"({"imageChanged":{"itemIdentifier":"a:b","referenceHash":18446744073709551615,"referenceImageData":"/w=="}})"},
        {{cnd::WeeklySchedule{0, 1, {ScheduleWeekday::saturday, ScheduleWeekday::sunday}}},
         R"({"weeklySchedule":{"endMinutes":1,"startMinutes":0,"weekdays":[1,7]}})"},
        {{cnd::NearLocation{1.5, -2, 0, ""}},
         R"({"nearLocation":{"label":"","latitude":1.5,"longitude":-2.0,"radiusMeters":0.0}})"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.condition.encoded().dump(), testCase.json);
    }
}

TEST(TriggerConditionCodingTest, EveryCaseReadsBackEqualFromWhatItWrites) {
    const auto samples = sampleConditionOfEveryCase();
    // Holds the samples to one per case, so a case added without a sample stops the test here.
    ASSERT_EQ(samples.size(), TriggerCondition::caseNames().size());
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const TriggerCondition& condition = samples[index];
        // The sample at a position must be the alternative at that position. The equality test
        // further down relies on this order when it picks a sample by its number.
        EXPECT_EQ(condition.payload.index(), index) << "in declaration order";
        const Json written = condition.encoded();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written.begin().key(), condition.caseName());
        // Goes through the dumped text and not just the JSON value in memory, so anything lost in
        // printing a number would show as well.
        EXPECT_EQ(TriggerCondition::decode(Json::parse(written.dump())), condition) << written.dump();
    }
}

// JSON has no form for NaN or infinity, and the JSON library would print them as null, which
// reading refuses for a number. Encoding therefore throws instead of writing a condition that
// could not be read back.
TEST(TriggerConditionCodingTest, ANumberJsonCannotHoldIsNotWritten) {
    for (const double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW((TriggerCondition{cnd::NearLocation{0, 0, value, ""}}.encoded()), SettingsEncodingError) << value;
        // The sign turns the second value into negative infinity, which must be refused too; NaN
        // stays NaN.
        EXPECT_THROW((TriggerCondition{cnd::BatteryBelow{-value}}.encoded()), SettingsEncodingError) << value;
    }
}

TEST(TriggerConditionCodingTest, EqualityAndHashingCoverTheCaseAndEveryField) {
    const auto samples = sampleConditionOfEveryCase();
    // The set drops equal elements, so its size matches the samples only if no two of them are
    // equal.
    const std::unordered_set<TriggerCondition> distinct(samples.begin(), samples.end());
    EXPECT_EQ(distinct.size(), samples.size());
    EXPECT_NE((TriggerCondition{cnd::BatteryBelow{20}}), (TriggerCondition{cnd::BatteryAtOrAbove{20}}))
        << "the same payload in another case";

    // Position 29 has to hold the image condition, or std::get throws. A case inserted before it
    // moves the position, and this number has to move along.
    const cnd::ImageChanged full = std::get<cnd::ImageChanged>(samples[29].payload);
    // Each entry changes one field, and the entries count on a sample with the hash, the mode and
    // the image filled in. Resetting an absent field would change nothing, and appending to an
    // absent image would not be valid.
    const struct {
        const char* name;
        void (*change)(cnd::ImageChanged&);
    } changes[] = {
        {"the item", [](cnd::ImageChanged& c) { c.itemIdentifier += "x"; }},
        {"the perceptual hash", [](cnd::ImageChanged& c) { c.referenceHash = 1; }},
        {"an absent perceptual hash", [](cnd::ImageChanged& c) { c.referenceHash.reset(); }},
        {"the exact hash", [](cnd::ImageChanged& c) { c.referenceExactHash = 1; }},
        {"the mode", [](cnd::ImageChanged& c) { c.comparisonMode = ImageComparisonMode::fuzzy; }},
        {"an absent mode", [](cnd::ImageChanged& c) { c.comparisonMode.reset(); }},
        {"the image", [](cnd::ImageChanged& c) { c.referenceImageData->push_back(0); }},
    };
    for (const auto& [name, change] : changes) {
        cnd::ImageChanged changed = full;
        change(changed);
        EXPECT_NE(TriggerCondition{changed}, TriggerCondition{full}) << name;
        // Unequal values may share a hash in general. For these fixed values a difference is
        // expected, since it shows that the changed field enters the hash.
        EXPECT_NE(std::hash<TriggerCondition>{}({changed}), std::hash<TriggerCondition>{}({full})) << name;
    }

    // Both lists stand for the same three days: [7,1,4] is in another order than [4,7,1,1], which
    // also repeats a day. Equal conditions must have equal hashes, or an unordered set would keep
    // both, so the hash may depend neither on the order nor on the repetition.
    const TriggerCondition oneOrder = TriggerCondition::decode(
        Json::parse(R"({"weeklySchedule":{"startMinutes":1,"endMinutes":2,"weekdays":[7,1,4]}})"));
    const TriggerCondition otherOrder = TriggerCondition::decode(
        Json::parse(R"({"weeklySchedule":{"startMinutes":1,"endMinutes":2,"weekdays":[4,7,1,1]}})"));
    EXPECT_EQ(oneOrder, otherOrder);
    EXPECT_EQ(std::hash<TriggerCondition>{}(oneOrder), std::hash<TriggerCondition>{}(otherOrder));
}

// Raw values match exactly, including letter case, and anything else gives no value instead of a
// default. The numeric ones stop at their limits: 0 is not a thermal level, 7 is the last weekday
// and 8 is none.
TEST(TriggerConditionCodingTest, RawValuesNameTheirCasesAndNothingElse) {
    EXPECT_EQ(energyModeMatch("notLow"), EnergyModeMatch::notLow);
    EXPECT_EQ(energyModeMatch("NotLow"), std::nullopt);
    EXPECT_EQ(imageComparisonMode("exact"), ImageComparisonMode::exact);
    EXPECT_EQ(imageComparisonMode(""), std::nullopt);
    EXPECT_EQ(thermalLevel(3), ThermalLevel::critical);
    EXPECT_EQ(thermalLevel(0), std::nullopt);
    EXPECT_EQ(scheduleWeekday(7), ScheduleWeekday::saturday);
    EXPECT_EQ(scheduleWeekday(8), std::nullopt);
    // Sends every mode through its raw value and back, so the two conversions cannot drift apart.
    for (const EnergyModeMatch match : kAllEnergyModeMatches) EXPECT_EQ(energyModeMatch(rawValue(match)), match);
}

// The member names differ from those in the image condition: "perceptualHash", "exactHash" and
// "imageData" here, against "referenceHash", "referenceExactHash" and "referenceImageData" there.
// Neither form can be read as the other.
TEST(TriggerConditionCodingTest, AReferenceImageHasItsOwnForm) {
    const ImageComparisonReference withImage{std::numeric_limits<std::uint64_t>::max(), 5,
                                             std::vector<std::uint8_t>{1, 2, 3, 4}};
    // The largest hash must be written in full, without rounding to a floating-point number. Of
    // the four image bytes, the first three fill "AQID" and the last becomes "BA==".
    EXPECT_EQ(withImage.encoded().dump(), R"({"exactHash":5,"imageData":"AQIDBA==","perceptualHash":18446744073709551615})");
    EXPECT_EQ(ImageComparisonReference::decode(withImage.encoded()), withImage);

    const ImageComparisonReference withoutImage{7, 8, std::nullopt};
    EXPECT_EQ(withoutImage.encoded().dump(), R"({"exactHash":8,"perceptualHash":7})");
    // Writing leaves an absent image out, but reading also takes an explicit null for an absent
    // one.
    EXPECT_EQ(ImageComparisonReference::decode(Json::parse(R"({"perceptualHash":7,"exactHash":8,"imageData":null})")),
              withoutImage);
    EXPECT_NE(std::hash<ImageComparisonReference>{}(withImage), std::hash<ImageComparisonReference>{}(withoutImage));
    // Both hashes are required here, whereas the image condition may go without them. A reference
    // that lacks one is refused and not filled with a default.
    try {
        ImageComparisonReference::decode(Json::parse(R"({"perceptualHash":7})"));
        ADD_FAILURE() << "read without its exact hash";
    } catch (const MessageDecodingError& error) {
        EXPECT_EQ(conditionFailureText(error), "keyNotFound at exactHash: No value for key \"exactHash\".");
    }
}

}  // namespace
}  // namespace vell::test
