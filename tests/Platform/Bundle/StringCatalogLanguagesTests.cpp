/*
 * Checks which languages a string catalogue reports: the source language first, then each other
 * language that has a translated text in at least one string.
 */
#include "Platform/Bundle/StringCatalog.h"
#include "tests/Support/ResourceBundle.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;

TEST(StringCatalogLanguagesTest, TheSourceLanguageComesFirstThenEveryLanguageWithATranslation) {
    test::ResourceBundle bundle;
    bundle.writeResource("Localizable.xcstrings", R"({
      "sourceLanguage": "en",
      "strings": {
        "Desktop %lld": {"localizations": {
          "pt-BR": {"stringUnit": {"state": "translated", "value": "Área de trabalho %lld"}},
          "de": {"stringUnit": {"state": "translated", "value": "Schreibtisch %lld"}},
          "fr": {"stringUnit": {"state": "new"}}
        }},
        "Current Space": {"localizations": {
          "en": {"stringUnit": {"state": "translated", "value": "Current Space"}},
          "de": {"stringUnit": {"state": "translated", "value": "Aktueller Space"}}
        }}
      }
    })");
    // German is translated in both strings but listed once, and it precedes "pt-BR" although the
    // file names it later. English, also present as a localization, is not repeated.
    EXPECT_THAT(StringCatalog(bundle.bundle()).languages(), ElementsAre("en", "de", "pt-BR"))
        << "a language without a translated text is none of the bundle's";
    // Without any catalogue the list is not empty: English still stands in it.
    test::ResourceBundle empty;
    EXPECT_THAT(StringCatalog(empty.bundle()).languages(), ElementsAre("en"));
}

}  // namespace
}  // namespace vell
