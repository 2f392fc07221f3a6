/*
 * Pins the outer forms of the bar location and layout enums: the text accepted from a URL, the
 * number written to JSON and, for locations, the title shown to the user. The raw value ties these
 * together, since the URL digit, the JSON number and the position in the location list are the
 * same. Renumbering a case would therefore change what existing URLs and stored numbers mean. The
 * title test also reads the string catalogue out of the built application, so that has to exist
 * before the test runs.
 */
#include "Platform/Coding/Json.h"
#include "Vell/Vocabulary/ZelBarLayout.h"
#include "Vell/Vocabulary/ZelBarLocation.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/ResourceBundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <unordered_set>

namespace vell {
namespace {

TEST(ZelBarLocationTest, URLTextNamesACaseOrItsDigitExactly) {
    // The digit is matched as text and not parsed as a number: "02" would parse to 2, yet it is
    // refused. "5" is one past the last case.
    const struct {
        const char* text;
        std::optional<ZelBarLocation> expected;
    } cases[] = {
        {"dynamic", ZelBarLocation::dynamic},       {"0", ZelBarLocation::dynamic},
        {"mousePointer", ZelBarLocation::mousePointer}, {"1", ZelBarLocation::mousePointer},
        {"zelIcon", ZelBarLocation::zelIcon},       {"2", ZelBarLocation::zelIcon},
        {"leftAligned", ZelBarLocation::leftAligned}, {"3", ZelBarLocation::leftAligned},
        {"rightAligned", ZelBarLocation::rightAligned}, {"4", ZelBarLocation::rightAligned},
        {"ZelIcon", std::nullopt},                  {" zelIcon", std::nullopt},
        {"zelIcon ", std::nullopt},                 {"5", std::nullopt},
        {"02", std::nullopt},                       {"-1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& entry : cases) {
        // The quotes in the message make a leading or trailing space visible when a row fails.
        EXPECT_EQ(zelBarLocation(std::string_view(entry.text)), entry.expected) << '"' << entry.text << '"';
    }
}

TEST(ZelBarLayoutTest, URLTextNamesACaseOrItsDigitExactly) {
    // Layouts end at 2, so "3", which names a location, names no layout.
    const struct {
        const char* text;
        std::optional<ZelBarLayout> expected;
    } cases[] = {
        {"horizontal", ZelBarLayout::horizontal}, {"0", ZelBarLayout::horizontal},
        {"vertical", ZelBarLayout::vertical},     {"1", ZelBarLayout::vertical},
        {"grid", ZelBarLayout::grid},             {"2", ZelBarLayout::grid},
        {"3", std::nullopt},                      {"Grid", std::nullopt},
        {"grid\n", std::nullopt},                 {"", std::nullopt},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(zelBarLayout(std::string_view(entry.text)), entry.expected) << '"' << entry.text << '"';
    }
}

TEST(ZelBarLocationTest, CasesAreListedInRawValueOrderEachItsOwnIdentity) {
    // Comparing whole arrays fixes the length as well as the order. An added case makes the two
    // std::array types differ, and the comparison no longer compiles until the list here is
    // extended.
    EXPECT_EQ(kAllZelBarLocations,
              (std::array{ZelBarLocation::dynamic, ZelBarLocation::mousePointer, ZelBarLocation::zelIcon,
                          ZelBarLocation::leftAligned, ZelBarLocation::rightAligned}));
    EXPECT_EQ(kAllZelBarLayouts, (std::array{ZelBarLayout::horizontal, ZelBarLayout::vertical, ZelBarLayout::grid}));
    for (std::size_t index = 0; index < kAllZelBarLocations.size(); ++index) {
        EXPECT_EQ(static_cast<std::size_t>(kAllZelBarLocations[index]), index);
    }
    // The set drops duplicates by hash and equality, so its size would fall short if a case were
    // listed twice.
    const std::unordered_set<ZelBarLocation> identities(kAllZelBarLocations.begin(), kAllZelBarLocations.end());
    EXPECT_EQ(identities.size(), kAllZelBarLocations.size());
}

TEST(ZelBarLocationTest, CodedAsTheBareRawValue) {
    for (const ZelBarLocation location : kAllZelBarLocations) {
        const nlohmann::json coded = location;
        EXPECT_EQ(coded, nlohmann::json(static_cast<int>(location)));
        EXPECT_EQ(coded.get<ZelBarLocation>(), location);
    }
    for (const ZelBarLayout layout : kAllZelBarLayouts) {
        EXPECT_EQ(nlohmann::json(layout).get<ZelBarLayout>(), layout);
    }
    EXPECT_EQ(nlohmann::json::parse("4").get<ZelBarLocation>(), ZelBarLocation::rightAligned);
    // Wrong kinds and numbers out of range fail alike: 2.5 is not cut down to 2, the string "2" is
    // refused although the URL form takes it, and an object around the value is not unwrapped.
    for (const char* unreadable : {"7", "-1", "2.5", "\"2\"", "{\"rawValue\": 2}", "null"}) {
        EXPECT_THROW(nlohmann::json::parse(unreadable).get<ZelBarLocation>(), nlohmann::json::type_error)
            << unreadable;
    }
    EXPECT_THROW(nlohmann::json::parse("3").get<ZelBarLayout>(), nlohmann::json::type_error);
}

TEST(ZelBarLocationTest, TitlesAreCatalogueKeysAndTheIconsNamesTheApplication) {
    // The two names differ so that "Vell Nightly" in the expected title can only have come from
    // the display name.
    const test::ResourceBundle bundle({{"CFBundleDisplayName", test::ResourceBundle::string("Vell Nightly")},
                                       {"CFBundleName", test::ResourceBundle::string("Vell")}});
    // The key keeps its placeholder apart from the argument: zelIcon gives "%@ icon" with "Vell
    // Nightly", and localized() joins them into "Vell Nightly icon". The other locations carry no
    // argument.
    const struct {
        ZelBarLocation location;
        ZelBarLocationTitleKey key;
        const char* title;
    } cases[] = {
        {ZelBarLocation::dynamic, {"Dynamic", std::nullopt}, "Dynamic"},
        {ZelBarLocation::mousePointer, {"Mouse pointer", std::nullopt}, "Mouse pointer"},
        {ZelBarLocation::zelIcon, {"%@ icon", "Vell Nightly"}, "Vell Nightly icon"},
        {ZelBarLocation::leftAligned, {"Left aligned", std::nullopt}, "Left aligned"},
        {ZelBarLocation::rightAligned, {"Right aligned", std::nullopt}, "Right aligned"},
    };
    // The catalogue is searched by the key with its placeholder, since the finished title varies
    // with the bundle. If the file cannot be opened, the parse throws and the test fails.
    std::ifstream file(test::builtApplication() / "Contents/Resources/Localizable.xcstrings");
    const auto strings = nlohmann::json::parse(file).at("strings");
    for (const auto& entry : cases) {
        const ZelBarLocationTitleKey key = localizedStringKey(entry.location, bundle.bundle());
        EXPECT_EQ(key, entry.key) << entry.title;
        EXPECT_EQ(key.localized(), entry.title);
        EXPECT_TRUE(strings.contains(std::string(key.key))) << "translators see " << key.key;
    }
    const test::ResourceBundle unnamed({{"CFBundleName", test::ResourceBundle::string("Vell")}});
    EXPECT_EQ(localizedStringKey(ZelBarLocation::zelIcon, unnamed.bundle()).argument, "Vell")
        << "the bundle name stands in for a missing display name";
}

}  // namespace
}  // namespace vell
