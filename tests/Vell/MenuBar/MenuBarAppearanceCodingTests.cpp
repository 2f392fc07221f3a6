/*
 * Pins down the stored JSON form of the menu bar appearance in both directions. A table of small
 * JSON texts is decoded and compared either with the default configuration plus a change or with
 * an exact error message, whose prefix is the path to the bad member. The write tests fix member
 * names, their order and the raw values, and the refusal of values that have no stored form. The
 * last tests send whole configurations and per-Space overrides through bytes and back, so reader
 * and writer are held to the same format.
 */
#include "Platform/Coding/Base64.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace vell {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;
using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The last component is alpha, so grey carries two numbers and the RGB spaces four. An sRGB colour
// with three numbers is therefore rejected in the read table.
const CGColor kStoredGrey{ColorSpace::deviceGray, {0.5, 0.75}};
const CGColor kStoredSRGB{ColorSpace::sRGB, {0.1, 0.2, 0.3, 0.4}};
const CGColor kStoredP3{ColorSpace::displayP3, {1, 0.5, 0, 1}};

// A colour object in the space of `space`'s profile.
std::string storedColorText(ColorSpace space, const std::string& components) {
    // The components are spliced in as raw JSON, so the caller passes a complete array such as
    // [1,0,0]. Base64 has no character that JSON must escape, so the profile text can stand
    // between the quotes as it is.
    return R"({"components":)" + components + R"(,"colorSpace":")" + base64Encoded(iccProfileData(space)) + R"("})";
}

// What reading gives: the default configuration changed so, or the error's message.
using Outcome = std::variant<std::function<void(Configuration&)>, std::string>;

// One row of the read table. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct ReadCase {
    std::string name;
    std::string json;
    Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.name; }

class AppearanceReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AppearanceReadTest, ReadsEachMemberOrFailsNamingIt) {
    const Json object = Json::parse(GetParam().json);
    // A string outcome means that decoding has to throw. The branch returns at its end, because
    // the variant then holds no function for the success path to call.
    if (const auto* message = std::get_if<std::string>(&GetParam().outcome)) {
        try {
            static_cast<void>(decodeMenuBarAppearanceConfiguration(object));
            // This records a failure without throwing, so the handler below doesn't see it and the
            // test goes on to the return.
            ADD_FAILURE() << "read, but should fail with " << *message;
        } catch (const SettingsDecodingError& error) {
            // One side is a std::string, so the texts are compared and not the pointers. An
            // exception of another type isn't caught here and fails the test by itself.
            EXPECT_EQ(error.what(), *message);
        }
        return;
    }
    // The expectation starts from the defaults and the row applies just its own change. Since
    // whole configurations are compared, a decoder that disturbs a member the row doesn't mention
    // fails as well.
    Configuration expected = Configuration::defaultConfiguration();
    std::get<0>(GetParam().outcome)(expected);
    EXPECT_EQ(decodeMenuBarAppearanceConfiguration(object), expected);
}

std::function<void(Configuration&)> unchanged() {
    return [](Configuration&) {};
}

// Messages join the path with dots, then a colon and the reason, as in
// "staticConfiguration.tintKind: Invalid MenuBarTintKind: -1"; an error at the top level has no
// path. The huge shapeKind is 2^64 - 1, which no signed 64-bit integer holds, so the message must
// show the number as written and not a wrapped -1.
INSTANTIATE_TEST_SUITE_P(
    Table, AppearanceReadTest,
    ::testing::Values(
        ReadCase{"EmptyObject", "{}", unchanged()},
        ReadCase{"EmptyRecords", R"({"staticConfiguration":{},"vellBarAppearance":{},"fullShapeInfo":null})",
                 unchanged()},
        ReadCase{"BorderFlagStandsInForBoth", R"({"staticConfiguration":{"hasBorder":true}})",
                 [](Configuration& c) {
                     // The older single flag fills in whichever of the two border members is
                     // absent. Here both are, so both become true; in the next row borderOnMenuBar
                     // is given as false and keeps that value.
                     c.staticConfiguration.borderOnMenuBar = true;
                     c.staticConfiguration.borderOnVellBar = true;
                 }},
        ReadCase{"BorderFlagOnlyForTheAbsentOne",
                 R"({"darkModeConfiguration":{"hasBorder":true,"borderOnMenuBar":false}})",
                 [](Configuration& c) { c.darkModeConfiguration.borderOnVellBar = true; }},
        ReadCase{"NullBorderIsAbsent", R"({"lightModeConfiguration":{"hasBorder":true,"borderOnVellBar":null}})",
                 [](Configuration& c) {
                     // A null member is treated like an absent one, so the single flag supplies
                     // true for the Vell bar as well.
                     c.lightModeConfiguration.borderOnMenuBar = true;
                     c.lightModeConfiguration.borderOnVellBar = true;
                 }},
        ReadCase{"BordersWithoutTheFlag", R"({"staticConfiguration":{"borderOnMenuBar":true}})",
                 [](Configuration& c) { c.staticConfiguration.borderOnMenuBar = true; }},
        ReadCase{"ShapeKindFour", R"({"shapeKind":4})", "shapeKind: Invalid MenuBarShapeKind: 4"},
        ReadCase{"ShapeKindBeyondAnyInteger", R"({"shapeKind":18446744073709551615})",
                 "shapeKind: Invalid MenuBarShapeKind: 18446744073709551615"},
        ReadCase{"ShapeKindNotAnInteger", R"({"shapeKind":1.5})", "shapeKind: type mismatch: expected an integer"},
        ReadCase{"TintKindMinusOne", R"({"staticConfiguration":{"tintKind":-1}})",
                 "staticConfiguration.tintKind: Invalid MenuBarTintKind: -1"},
        ReadCase{"BarTintKindSix", R"({"vellBarAppearance":{"hasBorder":true,"tintKind":6}})",
                 "vellBarAppearance.tintKind: Invalid MenuBarTintKind: 6"},
        ReadCase{"BackgroundKindFive", R"({"darkModeConfiguration":{"backgroundKind":5}})",
                 "darkModeConfiguration.backgroundKind: Cannot initialize MenuBarBackgroundKind from invalid Int "
                 "value 5"},
        ReadCase{"GlassStyleTwo", R"({"staticConfiguration":{"tintGlassStyle":2}})",
                 "staticConfiguration.tintGlassStyle: Cannot initialize MenuBarGlassStyle from invalid Int value 2"},
        ReadCase{"InsetAsANumber", R"({"isInset":1})", "isInset: type mismatch: expected a boolean"},
        ReadCase{"OpacityAsText", R"({"staticConfiguration":{"tintOpacity":"0.5"}})",
                 "staticConfiguration.tintOpacity: type mismatch: expected a number"},
        ReadCase{"MarginAsAnInteger", R"({"leftMargin":3,"notchMargin":-2.5})",
                 [](Configuration& c) {
                     // A JSON integer is accepted where a fraction is expected, so 3 reads as 3.0.
                     // Negative margins are read without clamping.
                     c.leftMargin = 3.0;
                     c.notchMargin = -2.5;
                 }},
        ReadCase{"HalfAShapeInfo", R"({"fullShapeInfo":{"leadingEndCap":0}})",
                 "fullShapeInfo: key not found: trailingEndCap"},
        ReadCase{"HalfANestedShapeInfo",
                 R"({"notchShapeInfo":{"leading":{"leadingEndCap":0,"trailingEndCap":1},"trailing":null}})",
                 "notchShapeInfo: key not found: trailing"},
        ReadCase{"EndCapTwo", R"({"splitShapeInfo":{"leading":{"leadingEndCap":2,"trailingEndCap":1},)"
                              R"("trailing":{"leadingEndCap":1,"trailingEndCap":1}}})",
                 "splitShapeInfo.leading.leadingEndCap: Cannot initialize MenuBarEndCap from invalid Int value 2"},
        ReadCase{"WholeShapeInfo",
                 R"({"shapeKind":2,"splitShapeInfo":{"leading":{"leadingEndCap":0,"trailingEndCap":0},)"
                 R"("trailing":{"leadingEndCap":0,"trailingEndCap":1}}})",
                 [](Configuration& c) {
                     // The raw values map as 2 to split, 0 to square and 1 to round. Just one of
                     // the four caps is round, so swapped halves or swapped ends would be noticed.
                     c.shapeKind = MenuBarShapeKind::split;
                     c.splitShapeInfo = {{MenuBarEndCap::square, MenuBarEndCap::square},
                                         {MenuBarEndCap::square, MenuBarEndCap::round}};
                 }},
        ReadCase{"UnknownMembers", R"({"cornerStyle":[1,2],"isDynamic":true,"staticConfiguration":{"glow":3}})",
                 [](Configuration& c) { c.isDynamic = true; }},
        ReadCase{"ColourInItsSpace",
                 R"({"staticConfiguration":{"tintColor":)" + storedColorText(ColorSpace::displayP3, "[1,0.5,0,1]") +
                     "}}",
                 [](Configuration& c) { c.staticConfiguration.tintColor = kStoredP3; }},
        ReadCase{"ColourWithoutItsSpace", R"({"staticConfiguration":{"tintColor":{"components":[0,1]}}})",
                 "staticConfiguration.tintColor: key not found: colorSpace"},
        ReadCase{"ColourWithTooFewComponents",
                 R"({"vellBarAppearance":{"borderColor":)" + storedColorText(ColorSpace::sRGB, "[1,0,0]") + "}}",
                 "vellBarAppearance.borderColor: Invalid color space or components"},
        ReadCase{"GradientWithoutStops", R"({"lightModeConfiguration":{"backgroundGradient":{}}})",
                 "lightModeConfiguration.backgroundGradient: key not found: stops"},
        ReadCase{"PartialNotAnObject", R"({"darkModeConfiguration":true})",
                 "darkModeConfiguration: type mismatch: a partial configuration is not a JSON object"},
        ReadCase{"NotAnObject", "[]", "type mismatch: a configuration is not a JSON object"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The names come out in the order they were inserted, because Json is the ordered variant of the
// library's type. With the plain type they would come out sorted, and the order checks below would
// say nothing about the writer.
std::vector<std::string> memberNames(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [name, value] : object.items()) names.push_back(name);
    return names;
}

TEST(AppearanceWriteTest, TheDefaultWritesEveryMemberInOrder) {
    const Json written = encodeMenuBarAppearanceConfiguration(Configuration::defaultConfiguration());
    EXPECT_THAT(memberNames(written),
                ElementsAre("lightModeConfiguration", "darkModeConfiguration", "staticConfiguration", "shapeKind",
                            "fullShapeInfo", "splitShapeInfo", "notchShapeInfo", "isInset", "leftMargin",
                            "rightMargin", "notchMargin", "isDynamic", "vellBarAppearance"));
    // hasBorder is in this list although the structure has no such field: the writer derives it
    // from the two border flags. The other names each match a field of the partial configuration.
    const std::vector<std::string> partialMembers = {
        "hasShadow",          "hasBorder",           "borderOnMenuBar",       "borderOnVellBar",
        "borderColor",        "borderWidth",         "tintKind",              "tintColor",
        "tintGradient",       "tintOpacity",         "backgroundKind",        "backgroundColor",
        "backgroundGradient", "backgroundOpacity",   "backgroundHasShadow",   "backgroundHasBorder",
        "backgroundBorderColor", "backgroundBorderWidth", "backgroundGlassStyle", "tintGlassStyle"};
    for (const char* mode : {"lightModeConfiguration", "darkModeConfiguration", "staticConfiguration"}) {
        EXPECT_THAT(memberNames(written[mode]), ElementsAreArray(partialMembers)) << mode;
    }
    EXPECT_THAT(memberNames(written["vellBarAppearance"]),
                ElementsAre("overridesMenuBar", "hasRoundedShape", "tintKind", "tintColor", "tintGradient",
                            "tintOpacity", "hasBorder", "borderColor", "borderWidth"));
    EXPECT_THAT(memberNames(written["fullShapeInfo"]), ElementsAre("leadingEndCap", "trailingEndCap"));
    EXPECT_THAT(memberNames(written["notchShapeInfo"]), ElementsAre("leading", "trailing"));
    EXPECT_THAT(memberNames(written["splitShapeInfo"]["trailing"]), ElementsAre("leadingEndCap", "trailingEndCap"));
    EXPECT_THAT(memberNames(written["staticConfiguration"]["tintColor"]), ElementsAre("components", "colorSpace"));

    // In the defaults 0 is noShape, and the 1s below are round for the cap and solid for the tint.
    EXPECT_EQ(written["shapeKind"], 0) << "enumerations as their raw integers";
    EXPECT_EQ(written["fullShapeInfo"]["leadingEndCap"], 1);
    EXPECT_EQ(written["staticConfiguration"]["tintKind"], 1);
    EXPECT_EQ(written["isInset"], true);
    // Exact comparison of fractions works here because the value is stored as a number and never
    // rounded through text.
    EXPECT_EQ(written["staticConfiguration"]["tintOpacity"], 0.2);
}

TEST(AppearanceWriteTest, TheBorderFlagIsWrittenAsEitherBorder) {
    // The expected flag is the logical or of the two borders, over all four combinations.
    const struct {
        bool onMenuBar;
        bool onVellBar;
        bool hasBorder;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& [onMenuBar, onVellBar, hasBorder] : cases) {
        MenuBarAppearancePartialConfiguration mode = MenuBarAppearancePartialConfiguration::defaultConfiguration();
        mode.borderOnMenuBar = onMenuBar;
        mode.borderOnVellBar = onVellBar;
        const Json written = encodeMenuBarAppearancePartialConfiguration(mode);
        EXPECT_EQ(written["hasBorder"], hasBorder) << onMenuBar << onVellBar;
        // The row true, false is the telling one: hasBorder is written as true, yet
        // borderOnVellBar must read back as false. That works because both flags are written
        // explicitly, so the fallback from hasBorder doesn't apply to them.
        EXPECT_EQ(decodeMenuBarAppearancePartialConfiguration(written), mode) << "the flags themselves read back";
    }
}

TEST(AppearanceWriteTest, AValueWithoutAStoredFormFailsTheWholeWrite) {
    Configuration colourless = Configuration::defaultConfiguration();
    // A colour space with no components at all can't be stored. One such colour, deep inside one
    // mode, must stop the whole encoding.
    colourless.darkModeConfiguration.backgroundBorderColor = CGColor{ColorSpace::sRGB, {}};
    // The inner handler checks the message and then throws again, because EXPECT_THROW has to see
    // the exception itself. Without the rethrow the macro would report that nothing was thrown.
    EXPECT_THROW(
        {
            try {
                static_cast<void>(encodeMenuBarAppearanceConfigurationData(colourless));
            } catch (const SettingsEncodingError& error) {
                EXPECT_STREQ(error.what(), "darkModeConfiguration.backgroundBorderColor: Missing color components");
                throw;
            }
        },
        SettingsEncodingError);

    Configuration endless = Configuration::defaultConfiguration();
    // JSON has no number for infinity, and the library would print it as null, so the encoder must
    // refuse it before that happens.
    endless.rightMargin = std::numeric_limits<double>::infinity();
    EXPECT_THROW(static_cast<void>(encodeMenuBarAppearanceConfiguration(endless)), SettingsEncodingError);
}

// Every field away from its default, in grey, sRGB and Display P3 colours.
Configuration everyFieldEdited() {
    Configuration configuration = Configuration::defaultConfiguration();
    // One gradient mixes the three colour spaces, so each stop has to carry its own space through
    // the round trip.
    const ZelGradient mixed{{{kStoredGrey, 0}, {kStoredP3, 0.3}, {kStoredSRGB, 1}}};
    MenuBarAppearancePartialConfiguration& mode = configuration.darkModeConfiguration;
    // The two border flags differ on purpose, so a reader that spread hasBorder over both would be
    // caught. The background gradient has no stops: an empty list is a valid value, unlike a
    // gradient whose stops member is absent, which the read table expects to fail.
    mode = {.hasShadow = true, .borderOnMenuBar = false, .borderOnVellBar = true, .borderColor = kStoredP3,
            .borderWidth = 2.5, .tintKind = MenuBarTintKind::adaptiveGradient, .tintColor = kStoredSRGB,
            .tintGradient = mixed, .tintOpacity = 0.65, .backgroundKind = MenuBarBackgroundKind::adaptive,
            .backgroundColor = kStoredGrey, .backgroundGradient = {}, .backgroundOpacity = 0.9,
            .backgroundHasShadow = true, .backgroundHasBorder = true, .backgroundBorderColor = kStoredSRGB,
            .backgroundBorderWidth = 0.5, .backgroundGlassStyle = MenuBarGlassStyle::clear,
            .tintGlassStyle = MenuBarGlassStyle::clear};
    // The light mode gets a different change from the dark one, so modes that were mixed up would
    // not compare equal.
    configuration.lightModeConfiguration.tintKind = MenuBarTintKind::noTint;
    configuration.shapeKind = MenuBarShapeKind::notch;
    configuration.fullShapeInfo = {MenuBarEndCap::square, MenuBarEndCap::round};
    // One cap is changed in each nested shape, at a different place, so swapping leading with
    // trailing breaks the comparison.
    configuration.splitShapeInfo.trailing.leadingEndCap = MenuBarEndCap::square;
    configuration.notchShapeInfo.leading.trailingEndCap = MenuBarEndCap::square;
    configuration.isInset = false;
    configuration.leftMargin = 4;
    configuration.rightMargin = 7.25;
    configuration.notchMargin = -1;
    configuration.isDynamic = true;
    configuration.vellBarAppearance = {.overridesMenuBar = true, .hasRoundedShape = true,
                                       .tintKind = MenuBarTintKind::gradient, .tintColor = kStoredP3,
                                       .tintGradient = mixed, .tintOpacity = 0.3, .hasBorder = true,
                                       .borderColor = kStoredGrey, .borderWidth = 3};
    return configuration;
}

TEST(AppearanceRoundTripTest, EveryFieldAndColourSpaceReadsBack) {
    const Configuration edited = everyFieldEdited();
    // This goes through the byte form and not just the JSON object, so number formatting and
    // parsing are covered too.
    EXPECT_EQ(decodeMenuBarAppearanceConfigurationData(encodeMenuBarAppearanceConfigurationData(edited)), edited);

    // The default tint is grey black. Both blacks look the same, but the second configuration must
    // still differ after a round trip, so the writer may not convert colours to a common space.
    Configuration greyBlack = Configuration::defaultConfiguration();
    Configuration sRGBBlack = greyBlack;
    sRGBBlack.staticConfiguration.tintColor = CGColor{ColorSpace::sRGB, {0, 0, 0, 1}};
    const Configuration greyRead =
        decodeMenuBarAppearanceConfigurationData(encodeMenuBarAppearanceConfigurationData(greyBlack));
    EXPECT_EQ(greyRead, greyBlack);
    EXPECT_NE(greyRead, decodeMenuBarAppearanceConfigurationData(encodeMenuBarAppearanceConfigurationData(sRGBBlack)))
        << "each black keeps its own space";
}

TEST(AppearanceOverridesTest, EachSpaceKeyKeepsItsOwnConfiguration) {
    // The keys are plain text to the coder: one has the form of a UUID, the other contains a colon
    // and a hash sign, and both must survive unchanged.
    const MenuBarAppearanceSpaceOverrides overrides = {
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", everyFieldEdited()},
        {"display:2#default", Configuration::defaultConfiguration()},
    };
    const PlistData stored = encodeMenuBarAppearanceSpaceOverridesData(overrides);
    EXPECT_EQ(decodeMenuBarAppearanceSpaceOverridesData(stored), overrides);
    EXPECT_THAT(memberNames(encodeMenuBarAppearanceSpaceOverrides(overrides)),
                ElementsAre("3F2504E0-4F89-11D3-9A0C-0305E82C3301", "display:2#default"))
        << "no members beyond the Space keys";

    // The bytes hold JSON text. The view's characters are copied into a buffer of their own, since
    // the decoder takes data and not a string.
    const auto read = [](std::string_view text) {
        return decodeMenuBarAppearanceSpaceOverridesData(PlistData(text.begin(), text.end()));
    };
    EXPECT_TRUE(read("{}").empty()) << "the empty object is no overrides";
    // An empty object under a key is still an override, holding the default configuration. It
    // isn't the same as having no entry for that Space.
    EXPECT_EQ(read(R"({"7":{}})"), (MenuBarAppearanceSpaceOverrides{{"7", Configuration::defaultConfiguration()}}));

    // One bad entry fails the whole read: Space 7 is valid in the first row, but the error of
    // Space 8 is what comes out. Errors inside an entry start with its key, while errors about the
    // data as a whole carry no path.
    const struct {
        std::string text;
        std::string message;
    } failures[] = {
        {R"({"7":{},"8":{"shapeKind":9}})", "8.shapeKind: Invalid MenuBarShapeKind: 9"},
        {R"({"7":[]})", "7: type mismatch: a configuration is not a JSON object"},
        {"[]", "the data is not a JSON object"},
        {"{", "the data is not valid JSON"},
    };
    for (const auto& [text, message] : failures) {
        try {
            static_cast<void>(read(text));
            ADD_FAILURE() << text << " read";
        } catch (const SettingsDecodingError& error) {
            EXPECT_EQ(error.what(), message) << text;
        }
    }
}

}  // namespace
}  // namespace vell
