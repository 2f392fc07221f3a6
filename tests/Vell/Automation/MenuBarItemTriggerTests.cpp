/*
 * Pins down how a trigger is read from JSON and written back, when it counts as active, which menu
 * bar items it targets and how it puts itself into words. The reading tests start from the
 * smallest object that reads and alter one key at a time; the writing tests start from a trigger
 * with every field filled and read the text back for comparison. The tests of activity and wording
 * build triggers in memory from a list of conditions, the first going into the main field and the
 * rest into the additional ones. Only the wording needs the simulated Mac, whose workspace is one
 * of the sources of condition text.
 */
#include "Platform/Coding/Json.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "Vell/Automation/MenuBarItemTrigger.h"
#include "Vell/Automation/SystemState.h"
#include "Vell/Automation/UserCalendar.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using Json = nlohmann::json;
using ::testing::ElementsAre;

// Parsed from upper case, while the stored form in requiredTriggerKeys is lower case, so comparing
// the two also shows that the letter case of an id does not matter when reading.
const UUID kTriggerID = *UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");

// The eight keys every stored trigger needs.
Json requiredTriggerKeys() {
    // TheEightRequiredKeysReadWithEverythingElseAtItsDefault checks these values one by one, so a
    // change here needs the same change there. Each call parses afresh, and a test may alter its
    // copy freely.
    return Json::parse(R"({"id": "6f9619ff-8b86-d011-b42d-00c04fc964ff", "name": "Work", "isEnabled": true,
        "itemIdentifier": "com.example.app:Item:1", "itemDisplayName": "Item", "revealSection": "visible",
        "hideSection": "alwaysHidden", "condition": {"onACPower": {}}})");
}

// Optional fields are set away from their defaults, so one lost in writing or reading comes back
// different and breaks the equality of the round trip. The largest 64-bit number is there because
// a double has 53 bits of precision and could not carry it exactly. The second additional item has
// no base identifier, which shows how an absent value inside a list is written.
MenuBarItemTrigger triggerWithEveryFieldSet() {
    return {
        .id = kTriggerID,
        .name = "Everything \u00E9",
        .isEnabled = false,
        .itemIdentifier = "com.example.app:Item:1",
        .itemDisplayName = "Item",
        .itemBaseIdentifier = "com.example.app:Item",
        .additionalItems = {{"com.example.other:Other", "Other", "com.example.other:Other"}, {"x:y", "Y", std::nullopt}},
        .revealSection = MenuBarSectionName::hidden,
        .hideSection = MenuBarSectionName::hidden,
        .condition = {cnd::BatteryBelow{12.25}},
        .additionalConditions = {{cnd::WeeklySchedule{60, 120, {ScheduleWeekday::monday}}},
                                 {cnd::ImageChanged{"a:b", std::numeric_limits<std::uint64_t>::max()}}},
        .combinator = TriggerCombinator::noneOf,
        .invert = true,
        .notifyOnReveal = true,
        .settleSecondsOverride = -2.5,
    };
}

// Throws MessageDecodingError for JSON that does not read; the table of stored triggers relies on
// that type to look at the kind of failure.
MenuBarItemTrigger decodedTrigger(const Json& json) { return MenuBarItemTrigger::decode(json); }

TEST(MenuBarItemTriggerTest, TheEightRequiredKeysReadWithEverythingElseAtItsDefault) {
    const MenuBarItemTrigger trigger = decodedTrigger(requiredTriggerKeys());
    EXPECT_EQ(trigger.id, kTriggerID);
    EXPECT_EQ(trigger.name, "Work");
    EXPECT_TRUE(trigger.isEnabled);
    EXPECT_EQ(trigger.itemIdentifier, "com.example.app:Item:1");
    EXPECT_EQ(trigger.itemDisplayName, "Item");
    // A missing base identifier stays missing: it is not worked out from "com.example.app:Item:1".
    EXPECT_EQ(trigger.itemBaseIdentifier, std::nullopt);
    EXPECT_TRUE(trigger.additionalItems.empty());
    EXPECT_EQ(trigger.revealSection, MenuBarSectionName::visible);
    EXPECT_EQ(trigger.hideSection, MenuBarSectionName::alwaysHidden);
    EXPECT_EQ(trigger.condition, TriggerCondition{cnd::OnACPower{}});
    EXPECT_TRUE(trigger.additionalConditions.empty());
    EXPECT_EQ(trigger.combinator, TriggerCombinator::all);
    EXPECT_FALSE(trigger.invert);
    EXPECT_FALSE(trigger.notifyOnReveal);
    EXPECT_EQ(trigger.settleSecondsOverride, std::nullopt);
}

// A missing required key is keyNotFound, but one that is present and null is a typeMismatch. A
// value of the right JSON type whose content does not read, such as a shortened UUID or an unknown
// section name, is dataCorrupted. For optional keys null counts as absent, and unknown keys are
// passed over. The combinator is stored as "none", so the enumerator's own spelling "noneOf" is
// refused.
TEST(MenuBarItemTriggerTest, StoredTriggersReadOrFailByTheirKeys) {
    const struct {
        const char* what;
        const char* key;
        std::optional<Json> value;  // none removes the key
        std::optional<MessageDecodingError::Kind> failure;
    } rows[] = {
        {"without id", "id", std::nullopt, MessageDecodingError::Kind::keyNotFound},
        {"without name", "name", std::nullopt, MessageDecodingError::Kind::keyNotFound},
        {"without isEnabled", "isEnabled", std::nullopt, MessageDecodingError::Kind::keyNotFound},
        {"without itemIdentifier", "itemIdentifier", std::nullopt, MessageDecodingError::Kind::keyNotFound},
        {"without itemDisplayName", "itemDisplayName", std::nullopt, MessageDecodingError::Kind::keyNotFound},
        {"without revealSection", "revealSection", std::nullopt, MessageDecodingError::Kind::keyNotFound},
        {"without hideSection", "hideSection", std::nullopt, MessageDecodingError::Kind::keyNotFound},
        {"without condition", "condition", std::nullopt, MessageDecodingError::Kind::keyNotFound},
        {"an id that is no UUID", "id", Json("6f9619ff-8b86-d011-b42d"), MessageDecodingError::Kind::dataCorrupted},
        {"a name that is a number", "name", Json(3), MessageDecodingError::Kind::typeMismatch},
        {"isEnabled as a number", "isEnabled", Json(1), MessageDecodingError::Kind::typeMismatch},
        {"a null required key", "name", Json(nullptr), MessageDecodingError::Kind::typeMismatch},
        {"always-hidden spelt otherwise", "revealSection", Json("always-hidden"),
         MessageDecodingError::Kind::dataCorrupted},
        {"combinator noneOf", "combinator", Json("noneOf"), MessageDecodingError::Kind::dataCorrupted},
        {"combinator none", "combinator", Json("none"), std::nullopt},
        {"a condition that does not read", "condition", Json::object(), MessageDecodingError::Kind::typeMismatch},
        {"an additional condition that does not read", "additionalConditions", Json::parse(R"([{"onACPower": {}}, 3])"),
         MessageDecodingError::Kind::typeMismatch},
        {"a target without display name", "additionalItems", Json::parse(R"([{"identifier": "a:b"}])"),
         MessageDecodingError::Kind::keyNotFound},
        {"additional items not a list", "additionalItems", Json::object(), MessageDecodingError::Kind::typeMismatch},
        {"invert as text", "invert", Json("yes"), MessageDecodingError::Kind::typeMismatch},
        {"settle override as text", "settleSecondsOverride", Json("1"), MessageDecodingError::Kind::typeMismatch},
        {"null optionals", "settleSecondsOverride", Json(nullptr), std::nullopt},
        {"null base identifier", "itemBaseIdentifier", Json(nullptr), std::nullopt},
        {"null lists", "additionalItems", Json(nullptr), std::nullopt},
        {"an unknown key", "comment", Json("kept out"), std::nullopt},
        {"a whole-number override", "settleSecondsOverride", Json(3), std::nullopt},
    };
    // Each row starts from a fresh set of required keys, so no row sees what an earlier one
    // changed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Json json = requiredTriggerKeys();
        if (row.value) {
            // Replaces a required key, or adds an optional one that the base object does not have.
            json[row.key] = *row.value;
        } else {
            json.erase(row.key);
        }
        // A row that should read checks only that nothing is thrown; the values that two of these
        // rows give are checked after the loop.
        if (!row.failure) {
            EXPECT_NO_THROW(decodedTrigger(json));
            continue;
        }
        // Caught by hand because the kind has to be compared, not just the type. ADD_FAILURE does
        // not throw, so a row that wrongly reads is reported and the loop goes on with the next.
        try {
            decodedTrigger(json);
            ADD_FAILURE() << "read";
        } catch (const MessageDecodingError& error) {
            EXPECT_EQ(error.kind(), *row.failure) << error.what();
        }
    }
    // The stored "none" becomes noneOf, and the whole number 3 is accepted where a double is
    // wanted.
    Json json = requiredTriggerKeys();
    json["combinator"] = "none";
    json["settleSecondsOverride"] = 3;
    EXPECT_EQ(decodedTrigger(json).combinator, TriggerCombinator::noneOf);
    EXPECT_EQ(decodedTrigger(json).settleSecondsOverride, 3.0);
    EXPECT_THROW(decodedTrigger(Json::array()), MessageDecodingError) << "not an object";
}

TEST(MenuBarItemTriggerTest, WritesKeysInOrderAndReadsBackEqual) {
    const MenuBarItemTrigger full = triggerWithEveryFieldSet();
    const std::string text = full.encodedText();
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    // A quote, a colon and a space would be a key followed by padding. The identifiers in the
    // fixture hold colons too, but none with a quote before and a space after.
    EXPECT_EQ(text.find("\": "), std::string::npos) << "compact: " << text;
    // Zero works as the start because the opening brace stands there, so even the first key is
    // found at a greater position.
    std::size_t previous = 0;
    // The quotes keep "id" from being found inside "identifier". The search takes the first
    // occurrence in the whole text, so a nested object written before a key must not use the same
    // name.
    for (const char* key : {"\"id\"", "\"name\"", "\"isEnabled\"", "\"itemIdentifier\"", "\"itemDisplayName\"",
                            "\"itemBaseIdentifier\"", "\"revealSection\"", "\"hideSection\"", "\"condition\"",
                            "\"invert\"", "\"additionalConditions\"", "\"combinator\"", "\"notifyOnReveal\"",
                            "\"settleSecondsOverride\"", "\"additionalItems\""}) {
        const std::size_t at = text.find(key);
        // Has to stop the test: npos is the largest size there is, so it would pass the comparison
        // below and make each later key fail instead.
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, previous) << key;
        previous = at;
    }
    EXPECT_EQ(decodedTrigger(Json::parse(text)), full);
    // Equal triggers must hash alike, or an unordered container could hold the same trigger twice.
    EXPECT_EQ(std::hash<MenuBarItemTrigger>{}(decodedTrigger(Json::parse(text))), std::hash<MenuBarItemTrigger>{}(full));
    EXPECT_NE(text.find("\"6F9619FF-8B86-D011-B42D-00C04FC964FF\""), std::string::npos) << "upper case";
    EXPECT_NE(text.find("\"combinator\":\"none\""), std::string::npos);

    // An absent optional value leaves its key out altogether, while an empty list is still written
    // as an empty array.
    MenuBarItemTrigger bare = full;
    bare.itemBaseIdentifier.reset();
    bare.settleSecondsOverride.reset();
    bare.additionalItems.clear();
    bare.additionalConditions.clear();
    const Json written = Json::parse(bare.encodedText());
    EXPECT_FALSE(written.contains("itemBaseIdentifier"));
    EXPECT_FALSE(written.contains("settleSecondsOverride"));
    // Looking the key up with at() throws when it is missing, so this checks its presence as well
    // as its content.
    EXPECT_EQ(written.at("additionalConditions"), Json::array());
    EXPECT_EQ(written.at("additionalItems"), Json::array());
    // Index 1 is the item "x:y", the one without a base identifier.
    EXPECT_FALSE(Json::parse(full.encodedText()).at("additionalItems").at(1).contains("baseIdentifier"));
    EXPECT_EQ(decodedTrigger(written), bare);
}

TEST(MenuBarItemTriggerTest, WritingFailsOnlyForANumberThatIsNotFinite) {
    MenuBarItemTrigger trigger = triggerWithEveryFieldSet();
    // JSON has no way to write infinity or NaN, so writing has to fail rather than store something
    // that reads back as another value.
    trigger.settleSecondsOverride = std::numeric_limits<double>::infinity();
    EXPECT_THROW(trigger.encodedText(), SettingsEncodingError);
    // Cleared first, so that the next failure can come only from the NaN inside the condition.
    trigger.settleSecondsOverride.reset();
    trigger.additionalConditions.push_back({cnd::NearLocation{std::nan(""), 0, 1, ""}});
    EXPECT_THROW(trigger.encodedText(), SettingsEncodingError);
    // With both bad numbers gone, the malformed name is the only oddity left, and it must not make
    // writing fail.
    trigger.additionalConditions.pop_back();
    // The byte FF cannot occur in UTF-8. It is written as the replacement character U+FFFD, so the
    // name changes but the trigger is still stored.
    trigger.name = "bad \xFF byte";
    EXPECT_EQ(decodedTrigger(Json::parse(trigger.encodedText())).name, "bad \uFFFD byte");
}

TEST(MenuBarItemTriggerTest, TheCombinatorDecidesAndInvertNegatesAfter) {
    // Charging without AC power is set up only so that one condition holds and the other fails in
    // the same state.
    SystemState state;
    state.power.isOnACPower = false;
    state.power.isCharging = true;
    const TriggerCondition holds{cnd::Charging{}};
    const TriggerCondition fails{cnd::OnACPower{}};
    const UserCalendar calendar("UTC", "en_US");
    // Invert applies to the combined result, not to each condition. For all of {holds, fails} the
    // combination is false and inverting gives true; were each condition negated first, all of
    // {fails, holds} would still be false.
    const struct {
        TriggerCombinator combinator;
        std::vector<TriggerCondition> conditions;
        bool invert;
        bool active;
    } rows[] = {
        {TriggerCombinator::all, {holds, holds}, false, true},
        {TriggerCombinator::all, {holds, fails}, false, false},
        {TriggerCombinator::all, {holds, fails}, true, true},
        {TriggerCombinator::any, {fails, holds}, false, true},
        {TriggerCombinator::any, {fails, fails}, false, false},
        {TriggerCombinator::any, {fails, fails}, true, true},
        {TriggerCombinator::noneOf, {fails, fails}, false, true},
        {TriggerCombinator::noneOf, {fails, holds}, false, false},
        {TriggerCombinator::noneOf, {fails}, true, false},
    };
    for (const auto& row : rows) {
        MenuBarItemTrigger trigger{.id = kTriggerID, .condition = row.conditions.front(), .combinator = row.combinator,
                                   .invert = row.invert};
        // A row needs at least one condition, since front() and begin() + 1 are undefined for an
        // empty list. With two, the second stands in the additional list, so "noneOf {fails,
        // holds}" is false only if that list is counted too.
        trigger.additionalConditions.assign(row.conditions.begin() + 1, row.conditions.end());
        EXPECT_EQ(trigger.isActive(state, {}, calendar), row.active)
            << rawValue(row.combinator) << " of " << row.conditions.size() << (row.invert ? ", inverted" : "");
    }
}

TEST(MenuBarItemTriggerTest, TargetsPutTheMainOneFirstAndSkipEmptyAdditionalOnes) {
    const MenuBarItemTrigger trigger{
        .id = kTriggerID,
        .itemIdentifier = "",
        .itemDisplayName = "Main",
        .itemBaseIdentifier = "m",
        .additionalItems = {{"a:b", "B", std::nullopt}, {"", "Empty", std::nullopt}, {"a:b", "Again", "a:b"}},
    };
    // The main item has an empty identifier and is left out here, as is the empty additional one.
    // The repeated "a:b" stays twice, so callers must cope with duplicates.
    EXPECT_THAT(trigger.targetIdentifiers(), ElementsAre("a:b", "a:b"));
    // Here the main item is kept even with an empty identifier, while an additional one without an
    // identifier is dropped whatever its display name.
    EXPECT_THAT(trigger.allTargetItems(),
                ElementsAre(TriggerTargetItem{"", "Main", "m"}, TriggerTargetItem{"a:b", "B", std::nullopt},
                            TriggerTargetItem{"a:b", "Again", "a:b"}));
    // Once it has an identifier, the main item leads the list.
    MenuBarItemTrigger named = trigger;
    named.itemIdentifier = "m:1";
    EXPECT_THAT(named.targetIdentifiers(), ElementsAre("m:1", "a:b", "a:b"));
}

class TriggerSummaryTest : public sim::test::SimulatedMacTest {
protected:
    // Must stay above sources, which is built from it: members are initialised in the order of
    // their declaration.
    UserCalendar calendar{"UTC", "en_US"};
    ConditionTextSources sources{platform.workspace(), calendar, {}};
};

TEST_F(TriggerSummaryTest, ConditionLinesJoinAsTheCombinatorReadsWithoutInvert) {
    const TriggerCondition power{cnd::OnACPower{}};
    const TriggerCondition vpn{cnd::VPNActive{}};
    // A single condition reads the same under all and any, and gets "Not: " under noneOf; from two
    // on, noneOf joins with "or" behind "None of: ". The repeated power condition shows that equal
    // conditions are not merged.
    const struct {
        TriggerCombinator combinator;
        std::vector<TriggerCondition> conditions;
        std::string summary;
    } rows[] = {
        {TriggerCombinator::all, {power}, "Connected to power"},
        {TriggerCombinator::any, {power}, "Connected to power"},
        {TriggerCombinator::noneOf, {power}, "Not: Connected to power"},
        {TriggerCombinator::all, {power, vpn, power}, "Connected to power and VPN is active and Connected to power"},
        {TriggerCombinator::any, {power, vpn}, "Connected to power or VPN is active"},
        {TriggerCombinator::noneOf, {power, vpn}, "None of: Connected to power or VPN is active"},
    };
    for (const auto& row : rows) {
        // Both values of invert are held against the same text, so the summary does not tell an
        // inverted trigger from a plain one.
        for (const bool invert : {false, true}) {
            MenuBarItemTrigger trigger{.id = kTriggerID, .itemDisplayName = "Clock", .condition = row.conditions.front(),
                                       .combinator = row.combinator, .invert = invert};
            trigger.additionalConditions.assign(row.conditions.begin() + 1, row.conditions.end());
            EXPECT_EQ(trigger.conditionSummary(sources), row.summary);
            EXPECT_EQ(trigger.displaySummary(sources), "Clock: " + row.summary);
            // Without a display name the prefix goes entirely, leaving no colon in front of the
            // conditions.
            trigger.itemDisplayName.clear();
            EXPECT_EQ(trigger.displaySummary(sources), row.summary);
        }
    }
}

}  // namespace
}  // namespace vell::test
