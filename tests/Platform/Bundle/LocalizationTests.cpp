/*
 * Covers the steps that turn a key into a finished label: the preferred language is read from the
 * locale variables, a string catalogue picks the text for a key and language, and a formatter puts
 * values into the text's placeholders. The catalogue hands back its text with the placeholders
 * still in it, so filling them is a separate step. Most catalogue tests write their JSON into a
 * temporary bundle before they build the catalogue; one reads the built application's catalogue
 * and runs lookup and formatting together.
 */
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/PreferredLanguage.h"
#include "Platform/Bundle/StringCatalog.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace vell {
namespace {

TEST(PreferredLanguageTest, ComesFromTheMessagesLocaleInPosixOrder) {
    const struct {
        // LC_ALL wins over LC_MESSAGES, which wins over LANG. An empty value counts as unset and
        // lets the next one decide, but "C" is an answer and ends the search at "en", even with a
        // German LANG. Encoding and modifier are cut off and the underscore becomes a hyphen:
        // "pt_BR.UTF-8@euro" gives "pt-BR".
        std::optional<std::string> all, messages, lang;
        const char* language;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "en"},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", "de-DE"},
        {std::nullopt, "fr_CA", "de_DE.UTF-8", "fr-CA"},
        {"pt_BR.UTF-8@euro", "fr_CA", "de_DE", "pt-BR"},
        {"", "", "sr_RS@latin", "sr-RS"},
        {"C", std::nullopt, "de_DE.UTF-8", "en"},
        {std::nullopt, std::nullopt, "POSIX", "en"},
        {std::nullopt, std::nullopt, "C.UTF-8", "en"},
        {std::nullopt, std::nullopt, "ja", "ja"},
    };
    for (const auto& testCase : cases) {
        test::TemporaryHome home("language");
        // All three variables are given for every row, the absent ones too, so that the locale of
        // the machine running the test cannot decide the answer.
        home.setEnvironment("LC_ALL", testCase.all);
        home.setEnvironment("LC_MESSAGES", testCase.messages);
        home.setEnvironment("LANG", testCase.lang);
        EXPECT_EQ(preferredLanguage(), testCase.language) << testCase.lang.value_or("-");
    }
}

// Gives each test a bundle of its own, which holds no catalogue until the test writes one.
class StringCatalogTest : public ::testing::Test {
protected:
    test::ResourceBundle bundle;
};

TEST_F(StringCatalogTest, TranslatesIntoTheLanguageOrItsBaseOrTheSourceLanguageAndElseKeepsTheKey) {
    // Several entries are malformed on purpose: French has a unit without a value, Italian has
    // empty variations, Spanish is a number, and "Broken" is not an object. Each must be passed
    // over by itself, leaving the rest of the catalogue readable.
    bundle.writeResource("Localizable.xcstrings", R"({
      "sourceLanguage": "en",
      "strings": {
        "Desktop %lld": {
          "comment": "Label for a desktop Space.",
          "localizations": {
            "de": {"stringUnit": {"state": "translated", "value": "Schreibtisch %lld"}},
            "pt": {"stringUnit": {"state": "translated", "value": "Mesa %lld"}},
            "pt-BR": {"stringUnit": {"state": "translated", "value": "Área de trabalho %lld"}},
            "fr": {"stringUnit": {"state": "new"}},
            "it": {"variations": {}},
            "es": 7
          }
        },
        "Current Space": {"comment": "Not translated yet."},
        "tour.style.rounded": {
          "localizations": {
            "en": {"stringUnit": {"state": "translated", "value": "Rounded"}},
            "de": {"stringUnit": {"state": "translated", "value": "Abgerundet"}}
          }
        },
        "Broken": 3
      },
      "version": "1.0"
    })");
    const StringCatalog catalogue(bundle.bundle());
    // The lookup tries the exact language, then its base, then the source language, then the key.
    // "pt-PT" has no entry and takes "pt", while "pt-BR" uses its own. "Desktop %lld" has no
    // English entry, so its last resort is the key itself.
    const struct {
        const char* key;
        const char* language;
        const char* text;
    } cases[] = {
        {"Desktop %lld", "de", "Schreibtisch %lld"},
        {"Desktop %lld", "de-AT", "Schreibtisch %lld"},
        {"Desktop %lld", "pt-BR", "Área de trabalho %lld"},
        {"Desktop %lld", "pt-PT", "Mesa %lld"},
        {"Desktop %lld", "en", "Desktop %lld"},
        {"Desktop %lld", "fr", "Desktop %lld"},  // no value yet
        {"Desktop %lld", "it", "Desktop %lld"},
        {"Desktop %lld", "es", "Desktop %lld"},
        {"Current Space", "de", "Current Space"},
        {"tour.style.rounded", "de-CH", "Abgerundet"},
        {"tour.style.rounded", "fr", "Rounded"},  // a key that is not the text falls back to the source language
        {"Broken", "de", "Broken"},
        {"Not in the catalogue", "de", "Not in the catalogue"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(catalogue.localizedString(testCase.key, testCase.language), testCase.text)
            << testCase.key << " in " << testCase.language;
    }
}

// A text that counts things reads in the plural form its count takes, in English too, where the key alone would
// read "apps 1".
TEST_F(StringCatalogTest, ACountedTextTakesThePluralFormOfItsCountElseItsOneText) {
    // The French entry has no usable form: "one" is a number and "other" lacks a value. A count of
    // 1 therefore falls through to English, and there picks "one", giving "%lld app".
    bundle.writeResource("Localizable.xcstrings", R"({
      "sourceLanguage": "en",
      "strings": {
        "apps %lld": {
          "localizations": {
            "en": {"variations": {"plural": {
              "one": {"stringUnit": {"state": "translated", "value": "%lld app"}},
              "other": {"stringUnit": {"state": "translated", "value": "%lld apps"}}}}},
            "de": {"variations": {"plural": {
              "other": {"stringUnit": {"state": "translated", "value": "%lld Apps"}}}}},
            "fr": {"variations": {"plural": {"one": 5, "other": {"stringUnit": {"state": "new"}}}}}
          }
        },
        "Desktop %lld": {"localizations": {"de": {"stringUnit": {"state": "translated", "value": "Schreibtisch %lld"}}}}
      }
    })");
    const StringCatalog catalogue(bundle.bundle());
    const struct {
        const char* key;
        // The count only selects the form here and is not written into the text, so the expected
        // strings keep their %lld. In English, 0 takes the "other" form.
        std::int64_t count;
        const char* language;
        const char* text;
    } cases[] = {
        {"apps %lld", 0, "en", "%lld apps"},
        {"apps %lld", 1, "en", "%lld app"},
        {"apps %lld", 2, "en-GB", "%lld apps"},
        {"apps %lld", 1, "de", "%lld Apps"},  // no form for one: the other
        {"apps %lld", 1, "fr", "%lld app"},   // no form that reads: the source language's
        {"Desktop %lld", 3, "de", "Schreibtisch %lld"},  // no plural forms: the text as it is
        {"Not in the catalogue %lld", 1, "en", "Not in the catalogue %lld"},
    };
    for (const auto& [key, count, language, text] : cases) {
        EXPECT_EQ(catalogue.localizedString(key, count, language), text) << key << " of " << count << " in " << language;
    }
}

// The application's own catalogue counts the sender whitelist's apps in English words, where its key alone read
// "apps 0".
TEST(ApplicationCatalogueTest, CountsTheWhitelistedAppsInEnglishAsOneAppOrSoManyApps) {
    const std::optional<Bundle> application = Bundle::at(test::builtApplication());
    ASSERT_TRUE(application);
    const StringCatalog catalogue(*application);
    for (const auto& [count, text] : {std::pair<std::int64_t, const char*>{0, "0 apps"}, {1, "1 app"}, {12, "12 apps"}}) {
        // The count is used twice: first to choose the form, then to fill it. For 1 the lookup
        // gives "%lld app" and the formatter makes "1 app" of it.
        EXPECT_EQ(formatLocalized(catalogue.localizedString("apps %lld", count, "en"), count), text);
    }
}

TEST_F(StringCatalogTest, AMissingOrUnreadableCatalogueLeavesEveryKeyAsItIs) {
    EXPECT_EQ(StringCatalog(bundle.bundle()).localizedString("Desktop %lld", "de"), "Desktop %lld");
    // The contents fail at different depths: no JSON at all, JSON that is not an object, and an
    // object whose "strings" is not one.
    for (const char* contents : {"not json", "[1, 2]", R"({"strings": []})"}) {
        // Each round overwrites the same file, and a new catalogue is then built so that it reads
        // these contents.
        bundle.writeResource("Localizable.xcstrings", contents);
        EXPECT_EQ(StringCatalog(bundle.bundle()).localizedString("Desktop %lld", "de"), "Desktop %lld") << contents;
    }
}

// With a single value, every integer placeholder takes that value, so "Space %lld of %lld" shows 2
// twice. This form leaves %d as written, although the list form further down fills it. A doubled
// percent sign becomes one, and a lone one at the end stays.
TEST(LocalizedFormatTest, FillsIntegerPlaceholdersAndNothingElse) {
    const struct {
        const char* format;
        std::int64_t value;
        const char* text;
    } cases[] = {
        {"Desktop %lld", 3, "Desktop 3"},
        {"%1$lld. Schreibtisch", 12, "12. Schreibtisch"},
        {"Space %lld of %lld", 2, "Space 2 of 2"},
        {"100%% %lld", -7, "100% -7"},
        {"%@ %s %d %", 1, "%@ %s %d %"},
        {"Current Space", 5, "Current Space"},
        {"", 5, ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(formatLocalized(testCase.format, testCase.value), testCase.text) << testCase.format;
    }
}

// The inserted value is not scanned again: "100%% %@" lands in the result unchanged, although the
// same %% in a format would shrink to a single percent sign.
TEST(LocalizedFormatTest, FillsTextPlaceholdersAndNothingElse) {
    const struct {
        const char* format;
        const char* value;
        const char* text;
    } cases[] = {
        {"%@ Settings…", "Vell", "Vell Settings…"},
        {"Réglages de %1$@…", "Vell", "Réglages de Vell…"},
        {"Quit %@", "100%% %@", "Quit 100%% %@"},
        {"100%% %lld %s %", "Vell", "100% %lld %s %"},
        {"", "Vell", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(formatLocalized(testCase.format, std::string_view(testCase.value)), testCase.text) << testCase.format;
    }
}

TEST(LocalizedFormatTest, FillsSeveralPlaceholdersInTurnOrByPosition) {
    // Text, integer, text: the mixed kinds let the rows below pair a placeholder with a value it
    // cannot take.
    const std::vector<LocalizedArgument> tool = {std::string_view("tccutil"), std::int64_t{1}, std::string_view("no")};
    const struct {
        // Placeholders without a position take the arguments in turn, and a mismatch still uses up
        // its turn. In "%d %@", %d meets the text "tccutil" and stays; %@ then meets the integer 1
        // and stays too. Positions count from 1, so with three arguments both %4$@ and %0$@ are
        // out of range.
        const char* format;
        std::vector<LocalizedArgument> arguments;
        const char* text;
    } cases[] = {
        {"%@ failed with exit status %d: %@", tool, "tccutil failed with exit status 1: no"},
        {"%@ failed with exit status %lld.", tool, "tccutil failed with exit status 1."},
        {"%3$@ (%2$d) von %1$@", tool, "no (1) von tccutil"},
        // A value of the other kind, or none at all, leaves the placeholder as written.
        {"%d %@", tool, "%d %@"},
        {"%@ %d %@ %@ %lld", tool, "tccutil 1 no %@ %lld"},
        {"%4$@ %0$@ 100%% %", tool, "%4$@ %0$@ 100% %"},
        {"Version %@ (%@) is now available", {std::string_view("2.0"), std::string_view("200")},
         "Version 2.0 (200) is now available"},
        {"", {}, ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(formatLocalized(testCase.format, testCase.arguments), testCase.text) << testCase.format;
    }
}

}  // namespace
}  // namespace vell
