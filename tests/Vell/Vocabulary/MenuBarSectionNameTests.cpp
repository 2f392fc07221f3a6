/*
 * Pins the text and JSON forms of the menu bar section names. Texts that parse are turned back
 * with rawValue, and the cases go through JSON and back, so the parser, the raw texts and the JSON
 * conversions have to agree with one another. Both ways in are strict: a near miss gives nullopt
 * from the parser and a type_error from JSON.
 */
#include "Platform/Coding/Json.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vell {
namespace {

TEST(MenuBarSectionNameTest, ATextNamesASectionOnlyWhenItIsARawValueExactly) {
    const struct {
        std::string_view text;
        std::optional<MenuBarSectionName> name;
    } cases[] = {
        {"visible", MenuBarSectionName::visible},
        {"hidden", MenuBarSectionName::hidden},
        {"alwaysHidden", MenuBarSectionName::alwaysHidden},
        {"Visible", std::nullopt},
        {"alwayshidden", std::nullopt},
        {"always-hidden", std::nullopt},
        {" hidden", std::nullopt},
        {"hidden\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(menuBarSectionName(testCase.text), testCase.name);
        // Where nullopt is expected there is no case to dereference, so the way back is checked
        // only for texts that parse.
        if (testCase.name) {
            EXPECT_EQ(rawValue(*testCase.name), testCase.text);
        }
    }
}

TEST(MenuBarSectionNameTest, NamesAreCodedAsTheirRawTextsAndLoggedByTheirOwnTexts) {
    const struct {
        MenuBarSectionName name;
        std::string_view logText;
    } cases[] = {
        {MenuBarSectionName::visible, "visible section"},
        {MenuBarSectionName::hidden, "hidden section"},
        {MenuBarSectionName::alwaysHidden, "always-hidden section"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.logText);
        EXPECT_EQ(logString(testCase.name), testCase.logText);
        // The assignment goes through the enum's JSON conversion. What is stored is
        // "alwaysHidden", not the log text "always-hidden section".
        const nlohmann::json coded = testCase.name;
        EXPECT_EQ(coded, nlohmann::json(std::string(rawValue(testCase.name))));
        EXPECT_EQ(coded.get<MenuBarSectionName>(), testCase.name);
    }
}

TEST(MenuBarSectionNameTest, AnyOtherValueFailsToDecode) {
    // The array holds a valid raw text and still fails, because only a bare string is accepted.
    for (const nlohmann::json& value :
         {nlohmann::json("Hidden"), nlohmann::json("always-hidden"), nlohmann::json(""), nlohmann::json(1),
          nlohmann::json(nullptr), nlohmann::json::array({"hidden"})}) {
        SCOPED_TRACE(value.dump());
        EXPECT_THROW(value.get<MenuBarSectionName>(), nlohmann::json::type_error);
    }
}

}  // namespace
}  // namespace vell
