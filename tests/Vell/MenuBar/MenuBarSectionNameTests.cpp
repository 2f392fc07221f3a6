/*
 * Checks that text is taken as a section name only when it matches a raw value character for
 * character, so another case, a hyphen, a leading space or a trailing newline gives no name, and
 * that a name found turns back into the same text.
 */
#include "Vell/MenuBar/MenuBarSectionName.h"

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
        // The nullopt rows hold no name to turn back, so they must not be dereferenced.
        if (testCase.name) {
            EXPECT_EQ(rawValue(*testCase.name), testCase.text);
        }
    }
}

}  // namespace
}  // namespace vell
