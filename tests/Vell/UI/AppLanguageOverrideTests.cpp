#include "Platform/Defaults/UserDefaults.h"
#include "Vell/UI/Settings/AppLanguageOverride.h"
#include "tests/Support/StandardDefaults.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;

// The override over a bundle with English, German, French, two Portugueses and a base localization, in an
// application domain of its own.
class AppLanguageOverrideTest : public ::testing::Test {
protected:
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    AppLanguageOverride languages{defaults, {"en", "de", "fr", "pt-BR", "pt-PT", "Base"}};
};

TEST_F(AppLanguageOverrideTest, APreferredLanguageMatchesItselfElseItsLanguageCodeInTheBundlesOrder) {
    EXPECT_THAT(languages.availableLocalizations(), ElementsAre("en", "de", "fr", "pt-BR", "pt-PT"));
    const struct {
        const char* preferred;
        std::optional<std::string> match;
    } cases[] = {
        {"de", "de"},      {"pt-PT", "pt-PT"}, {"de-AT", "de"},         {"fr-CA", "fr"},
        {"pt", "pt-BR"},   {"pt-AO", "pt-BR"}, {"es", std::nullopt},    {"", std::nullopt},
        {"Base", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(languages.matchingLocalization(testCase.preferred), testCase.match) << testCase.preferred;
    }
}

TEST_F(AppLanguageOverrideTest, TheSelectionReadsOnlyAStoredArrayOfTextsThatMatchesAndTheRestAsSystem) {
    const struct {
        const char* name;
        std::optional<PlistValue> stored;
        const char* selection;
    } cases[] = {
        {"nothing stored", std::nullopt, "system"},
        {"a localization", PlistValue(PlistArray{PlistValue("fr")}), "fr"},
        {"a regional variant first", PlistValue(PlistArray{PlistValue("de-CH"), PlistValue("en")}), "de"},
        {"an empty array", PlistValue(PlistArray{}), "system"},
        {"a text", PlistValue("de"), "system"},
        {"an array of numbers", PlistValue(PlistArray{PlistValue(std::int64_t{1})}), "system"},
        {"no localization", PlistValue(PlistArray{PlistValue("xx")}), "system"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.stored) {
            defaults.set("AppleLanguages", *testCase.stored);
        } else {
            defaults.remove("AppleLanguages");
        }
        EXPECT_EQ(languages.selection(), testCase.selection);
        EXPECT_EQ(defaults.value("AppleLanguages"), testCase.stored) << "read, never rewritten";
    }
}

TEST_F(AppLanguageOverrideTest, ChoosingALanguageStoresItAloneAndSystemRemovesIt) {
    languages.select("pt-PT");
    EXPECT_EQ(defaults.value("AppleLanguages"), PlistValue(PlistArray{PlistValue("pt-PT")}));
    EXPECT_EQ(languages.selection(), "pt-PT");
    languages.select(AppLanguageOverride::kSystem);
    EXPECT_EQ(defaults.value("AppleLanguages"), std::nullopt);
    languages.select(AppLanguageOverride::kSystem);
    EXPECT_EQ(languages.selection(), "system");
}

TEST_F(AppLanguageOverrideTest, EachLanguageIsNamedInItselfAndTheChoicesFollowTheNamesAsPlainText) {
    EXPECT_EQ(AppLanguageOverride::languageDisplayName("de"), "Deutsch");
    EXPECT_EQ(AppLanguageOverride::languageDisplayName("fr"), "Français");
    EXPECT_EQ(AppLanguageOverride::languageDisplayName("pt-BR"), "Português (Brasil)");
    EXPECT_EQ(AppLanguageOverride::languageDisplayName("zz"), "zz") << "no name known";
    EXPECT_THAT(languages.sortedLocalizations(), ElementsAre("de", "en", "fr", "pt-BR", "pt-PT"));
}

TEST(AppRelaunchTest, TheBundlePathTravelsAsAnArgumentOfItsOwnNeverInsideTheScript) {
    const std::string path = "/Applications/My Apps/Vell \"beta\".app";
    EXPECT_THAT(AppLanguageOverride::relaunchArguments(4242, path, "/usr/bin/open"),
                ElementsAre("-c",
                            "while /bin/kill -0 4242 2>/dev/null; do /bin/sleep 0.1; done; \"$2\" \"$1\"",
                            "vell-relaunch", path, "/usr/bin/open"));
}

}  // namespace
}  // namespace vell
