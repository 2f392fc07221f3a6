/*
 * Checks how a language chosen in the app is stored under AppleLanguages, matched to the available
 * localizations, and applied at launch. Each test writes or removes that value in a defaults
 * domain of its own, then asks AppLanguageOverride for its reading of it. The launch fixture adds
 * a string catalogue and a locale environment, so that the effect shows in preferredLanguage() and
 * in a translated text. The last test needs neither and looks at the arguments for a relaunch.
 */
#include "Platform/Bundle/PreferredLanguage.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/UI/Settings/AppLanguageOverride.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;

// The override over a bundle with English, German, French, two Portugueses and a base localization, in an
// application domain of its own.
class AppLanguageOverrideTest : public test::VirtualTimeFixture {
protected:
    // Declared first because members are built in this order: defaults refers into it, and
    // languages is built over defaults.
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    AppLanguageOverride languages{defaults, {"en", "de", "fr", "pt-BR", "pt-PT", "Base"}};
};

// An exact match wins; otherwise the first localization with the same language code does. So pt-PT
// finds itself, while pt and pt-AO both find pt-BR, which the bundle lists before pt-PT. Base is
// no language: it is neither listed nor matched.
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

// The first entry decides when it matches: de-CH gives de although en follows. A value of the
// wrong shape reads as system, just like none at all.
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
            // The cases share one domain, so the case with nothing stored has to remove what an
            // earlier one may have left.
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
    // Choosing system again, with nothing left to remove, must be harmless.
    languages.select(AppLanguageOverride::kSystem);
    EXPECT_EQ(languages.selection(), "system");
}

// An unknown code stands in for its own name. The choices are sorted by these names, which puts de
// ahead of en although the bundle lists en first.
TEST_F(AppLanguageOverrideTest, EachLanguageIsNamedInItselfAndTheChoicesFollowTheNamesAsPlainText) {
    EXPECT_EQ(AppLanguageOverride::languageDisplayName("de"), "Deutsch");
    EXPECT_EQ(AppLanguageOverride::languageDisplayName("fr"), "Français");
    EXPECT_EQ(AppLanguageOverride::languageDisplayName("pt-BR"), "Português (Brasil)");
    EXPECT_EQ(AppLanguageOverride::languageDisplayName("zz"), "zz") << "no name known";
    EXPECT_THAT(languages.sortedLocalizations(), ElementsAre("de", "en", "fr", "pt-BR", "pt-PT"));
}

// What a launch does with the stored value, over a catalogue holding English, German and French texts, with the
// locale environment asking for Canadian French.
class AppLanguageAtLaunchTest : public AppLanguageOverrideTest {
protected:
    // Done has no English entry, so in the source language the key itself is the text. That is why
    // the en case below expects Done.
    AppLanguageAtLaunchTest() {
        bundle.writeResource("Localizable.xcstrings", R"({
          "sourceLanguage": "en",
          "strings": {"Done": {"localizations": {
            "de": {"stringUnit": {"state": "translated", "value": "Fertig"}},
            "fr": {"stringUnit": {"state": "translated", "value": "Terminé"}}}}}
        })");
    }
    // The applied language outlives the launching object, so it is cleared here; otherwise the
    // next test in the process would start with it instead of the environment.
    ~AppLanguageAtLaunchTest() override { setApplicationLanguage(std::nullopt); }

    test::ResourceBundle bundle;
    // The locale reads as fr-CA: the encoding is dropped and the underscore becomes a hyphen.
    test::ScopedEnvironmentVariable locale{"LC_ALL", "fr_CA.UTF-8"};
};

// A match yields the catalogue's language, so de-AT becomes de, while the environment's fr-CA
// stays whole and still finds the French text. The unmatched cases follow matched ones, so
// applyAtLaunch() must also take back a language it applied before.
TEST_F(AppLanguageAtLaunchTest, AStoredLanguageOfTheCatalogueComesBeforeTheEnvironmentAndAnythingElseLeavesIt) {
    const StringCatalog catalogue(bundle.bundle());
    const AppLanguageOverride launching(defaults, catalogue.languages());
    const struct {
        const char* name;
        std::optional<PlistValue> stored;
        const char* language;
        const char* done;
    } cases[] = {
        {"a language of the catalogue", PlistValue(PlistArray{PlistValue("de")}), "de", "Fertig"},
        {"its regional variant", PlistValue(PlistArray{PlistValue("de-AT")}), "de", "Fertig"},
        {"the source language", PlistValue(PlistArray{PlistValue("en")}), "en", "Done"},
        {"nothing stored", std::nullopt, "fr-CA", "Terminé"},
        {"an empty array", PlistValue(PlistArray{}), "fr-CA", "Terminé"},
        {"a text", PlistValue("de"), "fr-CA", "Terminé"},
        {"an array of numbers", PlistValue(PlistArray{PlistValue(std::int64_t{7})}), "fr-CA", "Terminé"},
        {"no language of the catalogue", PlistValue(PlistArray{PlistValue("pt-BR")}), "fr-CA", "Terminé"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.stored) {
            defaults.set("AppleLanguages", *testCase.stored);
        } else {
            defaults.remove("AppleLanguages");
        }
        launching.applyAtLaunch();
        EXPECT_EQ(preferredLanguage(), testCase.language);
        EXPECT_EQ(catalogue.localizedString("Done"), testCase.done);
        EXPECT_EQ(defaults.value("AppleLanguages"), testCase.stored) << "read, never rewritten";
    }
}

// After -c and the script, the shell takes vell-relaunch as $0, the path as $1 and the opener as
// $2. The blanks and quotes in the path therefore never meet the shell's parser and need no
// escaping. The loop polls with kill -0, which sends no signal but succeeds while process 4242
// exists, so the app opens after the old process has ended.
TEST(AppRelaunchTest, TheBundlePathTravelsAsAnArgumentOfItsOwnNeverInsideTheScript) {
    const std::string path = "/Applications/My Apps/Vell \"beta\".app";
    EXPECT_THAT(AppLanguageOverride::relaunchArguments(4242, path, "/usr/bin/open"),
                ElementsAre("-c",
                            "while /bin/kill -0 4242 2>/dev/null; do /bin/sleep 0.1; done; \"$2\" \"$1\"",
                            "vell-relaunch", path, "/usr/bin/open"));
}

}  // namespace
}  // namespace vell
