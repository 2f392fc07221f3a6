/*
 * Checks the stored JSON of the per-display settings and the notice that asks to change them.
 * Single records are read and written first, with one helper that builds a minimal valid object
 * and another that turns a decoding error into an empty result. Whole dictionaries follow, where
 * an unreadable entry is set aside and the others are kept. The last tests read layout names and
 * turn the user information of a notice into a scope and an operation.
 */
#include "Platform/Coding/Json.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"
#include "Vell/Vocabulary/PerDisplayChange.h"
#include "tests/Support/PlistDataOfText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace vell {
namespace {

using test::plistDataOf;

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The three required keys, and whatever else a case adds.
json record(const json& more = json::object()) {
    // The update replaces keys that are already there, so a case can also give a required key a
    // bad value.
    json object = {{"useZelBar", true}, {"zelBarLocation", 2}, {"alwaysShowHiddenItems", false}};
    object.update(more);
    return object;
}

std::optional<DisplayZelBarConfiguration> read(const json& object) {
    try {
        // Only decoding errors become an empty result; any other exception reaches the test and
        // fails it.
        return decodeDisplayZelBarConfiguration(object);
    } catch (const SettingsDecodingError&) {
        return std::nullopt;
    }
}

TEST(DisplayZelBarConfiguration, ReadsTheRequiredKeysAndGivesTheOthersTheirTemplateValues) {
    const auto configuration = read(record());
    ASSERT_TRUE(configuration);
    EXPECT_EQ(*configuration, (DisplayZelBarConfiguration{true, false, ZelBarLocation::zelIcon, false,
                                                          ZelBarLayout::horizontal, 4, 0}));
    // This holds for optional keys only: a null zelBarLocation, which is required, makes the
    // record unreadable in a later test.
    EXPECT_EQ(read(record({{"zelBarLayout", nullptr}, {"gridColumns", nullptr}})), configuration) << "null is absent";
}

TEST(DisplayZelBarConfiguration, ClampsColumnsAndOffsetOnReadingOnly) {
    struct Case {
        json more;
        std::int64_t columns;
        double offset;
    };
    // A row changes one key, so the other column shows the template value, 4 columns or an offset
    // of 0. Columns are held to 2 through 10 and the offset to -16 through 16, so 20.5 becomes 16
    // while -3.5 passes with its fraction.
    for (const Case& clamp : {
             Case{{{"gridColumns", 0}}, 2, 0},
             Case{{{"gridColumns", 1}}, 2, 0},
             Case{{{"gridColumns", -5}}, 2, 0},
             Case{{{"gridColumns", 12}}, 10, 0},
             Case{{{"gridColumns", 7}}, 7, 0},
             Case{{{"itemSpacingOffset", 20.5}}, 4, 16},
             Case{{{"itemSpacingOffset", -30}}, 4, -16},
             Case{{{"itemSpacingOffset", -3.5}}, 4, -3.5},
         }) {
        const auto configuration = read(record(clamp.more));
        ASSERT_TRUE(configuration) << clamp.more;
        EXPECT_EQ(configuration->gridColumns, clamp.columns) << clamp.more;
        EXPECT_EQ(configuration->itemSpacingOffset, clamp.offset) << clamp.more;
    }
    // The 40 columns are written as they are and become 10 only on reading, so a record out of
    // range does not come back equal.
    DisplayZelBarConfiguration wide;
    wide.gridColumns = 40;
    EXPECT_EQ(encodeJSON(wide)["gridColumns"], 40) << "writing keeps what the record holds";
    EXPECT_EQ(read(json::parse(encodeJSON(wide).dump()))->gridColumns, 10);
}

TEST(DisplayZelBarConfiguration, FailsOnMissingRequiredKeysWrongTypesAndUnnamedCases) {
    json withoutUseZelBar = record();
    withoutUseZelBar.erase("useZelBar");
    json withoutAlwaysShow = record();
    withoutAlwaysShow.erase("alwaysShowHiddenItems");
    // Types are not converted: 1 is no Boolean, 4.5 no column count and the text "2" no offset. A
    // location or layout number without a case fails the record, whereas a column count out of
    // range is merely clamped.
    for (const json& broken : {
             withoutUseZelBar,
             withoutAlwaysShow,
             record({{"zelBarLocation", nullptr}}),
             record({{"zelBarLocation", 5}}),
             record({{"zelBarLayout", 3}}),
             record({{"useVellBarForAlwaysHidden", "yes"}}),
             record({{"gridColumns", 4.5}}),
             record({{"itemSpacingOffset", "2"}}),
             record({{"useZelBar", 1}}),
             json::array(),
         }) {
        EXPECT_FALSE(read(broken)) << broken;
    }
    // An unknown key must not make a record unreadable.
    EXPECT_TRUE(read(record({{"somethingElse", "ignored"}})));
}

TEST(DisplayZelBarConfiguration, WritesAllSevenKeysInFieldOrderAndReadsBackEqual) {
    const DisplayZelBarConfiguration templateRecord;
    // Comparing the text fixes the order of the keys and the form of the numbers: the columns are
    // a plain 4, the offset is 0.0.
    EXPECT_EQ(encodeJSON(templateRecord).dump(),
              R"({"useZelBar":false,"useVellBarForAlwaysHidden":false,"zelBarLocation":0,)"
              R"("alwaysShowHiddenItems":false,"zelBarLayout":0,"gridColumns":4,"itemSpacingOffset":0.0})");
    EXPECT_EQ(read(json::parse(encodeJSON(templateRecord).dump())), templateRecord);
    DisplayZelBarConfiguration shifted;
    // Shows that equality looks at the offset; if it did not, the round trip above would prove
    // less than it seems to.
    shifted.itemSpacingOffset = 2;
    EXPECT_NE(shifted, templateRecord);
}

TEST(DisplayZelBarConfiguration, RefusesToWriteAnOffsetThatIsNotFinite) {
    // JSON has no number for these values, and nlohmann would write null in their place, so the
    // encoder has to throw before the value is lost unnoticed.
    for (const double offset : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        DisplayZelBarConfiguration configuration;
        configuration.itemSpacingOffset = offset;
        EXPECT_THROW(encodeJSON(configuration), SettingsEncodingError);
        // One such record fails the whole dictionary and is not left out of it.
        EXPECT_THROW(encodeDisplayConfigurations({{"A", configuration}}), SettingsEncodingError);
    }
}

TEST(DisplaySettingsCoding, ReadsAStoredDictionaryEntryByEntry) {
    // Location 9 names no case and 7 is no object, so both entries are set aside while GOOD is
    // kept. They are listed by sorted key, ALSO-BAD before BAD, although the text has them the
    // other way round.
    const auto decoded = decodeDisplayConfigurations(plistDataOf(
        R"({"GOOD":{"useZelBar":true,"zelBarLocation":1,"alwaysShowHiddenItems":false},)"
        R"("BAD":{"useZelBar":true,"zelBarLocation":9,"alwaysShowHiddenItems":false},"ALSO-BAD":7})"));
    ASSERT_EQ(decoded.entries.size(), 1u);
    EXPECT_EQ(decoded.entries.at("GOOD").zelBarLocation, ZelBarLocation::mousePointer);
    ASSERT_EQ(decoded.unreadable.size(), 2u);
    EXPECT_EQ(decoded.unreadable[0].displayUUID, "ALSO-BAD");
    EXPECT_EQ(decoded.unreadable[1].displayUUID, "BAD");
    EXPECT_THAT(decoded.unreadable[1].error, HasSubstr("zelBarLocation"));

    // B lacks hasNotch and C has a number for its name. Neither gets a default, so only A is kept.
    const auto known = decodeKnownDisplays(
        plistDataOf(R"({"A":{"name":"Studio","hasNotch":false},"B":{"name":"Built-in"},"C":{"name":3,"hasNotch":true}})"));
    ASSERT_EQ(known.entries.size(), 1u);
    EXPECT_EQ(known.entries.at("A"), (KnownDisplay{"Studio", false}));
    EXPECT_EQ(known.unreadable.size(), 2u);

    // With no object at the top there are no entries to sort out, so the decoders throw here.
    // Empty data and null count as errors too, not as an empty dictionary.
    for (const std::string notAnObject : {"[]", "7", "{", "", "null"}) {
        EXPECT_THROW(decodeDisplayConfigurations(plistDataOf(notAnObject)), SettingsDecodingError) << notAnObject;
        EXPECT_THROW(decodeKnownDisplays(plistDataOf(notAnObject)), SettingsDecodingError) << notAnObject;
    }
}

TEST(ZelBarLayout, ReadsTheURLFormExactly) {
    EXPECT_EQ(zelBarLayout(std::string_view("horizontal")), ZelBarLayout::horizontal);
    EXPECT_EQ(zelBarLayout(std::string_view("0")), ZelBarLayout::horizontal);
    EXPECT_EQ(zelBarLayout(std::string_view("vertical")), ZelBarLayout::vertical);
    EXPECT_EQ(zelBarLayout(std::string_view("1")), ZelBarLayout::vertical);
    EXPECT_EQ(zelBarLayout(std::string_view("grid")), ZelBarLayout::grid);
    EXPECT_EQ(zelBarLayout(std::string_view("2")), ZelBarLayout::grid);
    // A digit is matched as exact text and not read as a number, which is why 02 is refused.
    for (const std::string_view other : {"Grid", "3", " grid", "", "02"}) EXPECT_FALSE(zelBarLayout(other)) << other;
}

TEST(PerDisplayChange, ReadsTheUserInformationOfTheNotification) {
    using Kind = PerDisplayScope::Kind;
    // What follows the colon is kept as the UUID of the display.
    EXPECT_EQ(parsePerDisplayScope("specific:ABC"), (PerDisplayScope{Kind::specificDisplay, "ABC"}));
    EXPECT_EQ(parsePerDisplayScope("active").kind, Kind::activeDisplay);
    EXPECT_EQ(parsePerDisplayScope("allEnabled").kind, Kind::allEnabledDisplays);
    EXPECT_EQ(parsePerDisplayScope("allNonZelBar").kind, Kind::allNonZelBarDisplays);
    // An unknown scope does not fail; it falls back to the active display. Letter case is enough
    // to cause this.
    EXPECT_EQ(parsePerDisplayScope("AllEnabled").kind, Kind::activeDisplay);

    // Without a scope, or with a key that is not text, there is no change at all. This differs
    // from the empty operation below, where a change is returned but its value could not be read.
    EXPECT_FALSE(readPerDisplayChange({{"key", std::string("useZelBar")}}));
    EXPECT_FALSE(readPerDisplayChange({{"key", true}, {"scope", std::string("active")}}));

    // Adds the scope and dereferences the result unchecked, so the cases must supply a key that is
    // text.
    const auto operationOf = [](PlistDictionary userInfo) {
        userInfo.emplace("scope", std::string("active"));
        return readPerDisplayChange(userInfo)->operation;
    };
    using Operation = PerDisplayChange::Operation;
    const std::string useZelBar = "useZelBar";
    // A toggle wins over a value only when it is the Boolean true. With false or the number 1 the
    // value decides, and a value given as the text true is not taken for a Boolean.
    EXPECT_EQ(operationOf({{"key", useZelBar}, {"toggle", true}, {"value", false}}), Operation(PerDisplayChange::Toggle{}));
    EXPECT_EQ(operationOf({{"key", useZelBar}, {"toggle", false}, {"value", false}}), Operation(false));
    EXPECT_EQ(operationOf({{"key", useZelBar}, {"toggle", 1}, {"value", true}}), Operation(true));
    EXPECT_EQ(operationOf({{"key", useZelBar}, {"value", std::string("true")}}), Operation());
    const auto text = [](const char* key, const char* value) {
        return PlistDictionary{{"key", std::string(key)}, {"stringValue", std::string(value)}};
    };
    // Locations are read from a digit or from the exact name, so 5 and MousePointer give an empty
    // operation.
    EXPECT_EQ(operationOf(text("zelBarLocation", "4")), Operation(ZelBarLocation::rightAligned));
    EXPECT_EQ(operationOf(text("zelBarLocation", "mousePointer")), Operation(ZelBarLocation::mousePointer));
    EXPECT_EQ(operationOf(text("zelBarLocation", "MousePointer")), Operation());
    EXPECT_EQ(operationOf(text("zelBarLocation", "5")), Operation());
    EXPECT_EQ(operationOf(text("zelBarLayout", "grid")), Operation(ZelBarLayout::grid));
    // The reader clamps the count itself, 1 to 2 and 25 to 10, and does not count on the sender
    // having done so. Text that does not fit 64 bits gives an empty operation instead.
    EXPECT_EQ(operationOf(text("gridColumns", "1")), Operation(std::int64_t{2}));
    EXPECT_EQ(operationOf(text("gridColumns", "25")), Operation(std::int64_t{10}));
    EXPECT_EQ(operationOf(text("gridColumns", "abc")), Operation());
    EXPECT_EQ(operationOf(text("gridColumns", "99999999999999999999")), Operation());
    // The key showOnHover is a global one, so no per-display operation comes of it even though its
    // text is a usable switch value.
    EXPECT_EQ(operationOf(text("showOnHover", "1")), Operation());
}

}  // namespace
}  // namespace vell
