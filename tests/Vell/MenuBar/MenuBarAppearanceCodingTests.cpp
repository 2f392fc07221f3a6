#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/MenuBar/MenuBarAppearanceCoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using OrderedJSON = nlohmann::ordered_json;

// A stored configuration, and either what matters of what it reads as or the start of its error.
struct AppearanceTextCase {
    const char* description;
    const char* text;
    std::optional<std::string> errorStart;
    std::function<void(const MenuBarAppearanceConfigurationV2&)> check;
};

TEST(MenuBarAppearanceCodingTest, StoredConfigurationsReadMemberByMember) {
    const auto& defaults = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    const std::vector<AppearanceTextCase> cases = {
        {"an empty object is the default configuration", "{}", std::nullopt,
         [&](const auto& configuration) { EXPECT_EQ(configuration, defaults); }},
        {"hasBorder stands in for both border flags", R"({"staticConfiguration": {"hasBorder": true}})", std::nullopt,
         [](const auto& configuration) {
             EXPECT_TRUE(configuration.staticConfiguration.borderOnMenuBar);
             EXPECT_TRUE(configuration.staticConfiguration.borderOnVellBar);
         }},
        {"a border flag of its own wins over hasBorder",
         R"({"staticConfiguration": {"hasBorder": true, "borderOnMenuBar": false}})", std::nullopt,
         [](const auto& configuration) {
             EXPECT_FALSE(configuration.staticConfiguration.borderOnMenuBar);
             EXPECT_TRUE(configuration.staticConfiguration.borderOnVellBar);
         }},
        {"a null shape info is the default as a whole, an integer margin a number",
         R"({"fullShapeInfo": null, "leftMargin": 3, "laterKey": [1]})", std::nullopt,
         [&](const auto& configuration) {
             EXPECT_EQ(configuration.fullShapeInfo, defaults.fullShapeInfo);
             EXPECT_EQ(configuration.leftMargin, 3.0);
         }},
        {"a shape kind out of range", R"({"shapeKind": 4})", "shapeKind: Invalid MenuBarShapeKind: 4", nullptr},
        {"a tint kind out of range", R"({"darkModeConfiguration": {"tintKind": -1}})",
         "darkModeConfiguration.tintKind: Invalid MenuBarTintKind: -1", nullptr},
        {"a background kind out of range", R"({"lightModeConfiguration": {"backgroundKind": 5}})",
         "lightModeConfiguration.backgroundKind: data corrupted", nullptr},
        {"a shape info missing a cap", R"({"fullShapeInfo": {"leadingEndCap": 1}})",
         "fullShapeInfo: key not found: trailingEndCap", nullptr},
        {"a number where a Boolean belongs", R"({"isInset": 1})", "isInset: type mismatch", nullptr},
        {"a bar appearance that is no object", R"({"vellBarAppearance": []})", "vellBarAppearance: type mismatch",
         nullptr},
    };
    for (const AppearanceTextCase& appearanceCase : cases) {
        SCOPED_TRACE(appearanceCase.description);
        const OrderedJSON object = OrderedJSON::parse(appearanceCase.text);
        if (appearanceCase.errorStart) {
            try {
                decodeAppearanceConfiguration(object);
                ADD_FAILURE() << "read";
            } catch (const SettingsDecodingError& error) {
                EXPECT_EQ(std::string(error.what()).rfind(*appearanceCase.errorStart, 0), 0u) << error.what();
            }
        } else {
            appearanceCase.check(decodeAppearanceConfiguration(object));
        }
    }
}

TEST(MenuBarAppearanceCodingTest, AWrittenConfigurationReadsBackEqualWithHasBorderFromEitherFlag) {
    MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    configuration.darkModeConfiguration.borderOnVellBar = true;
    configuration.shapeKind = MenuBarShapeKind::split;
    configuration.splitShapeInfo.trailing.leadingEndCap = MenuBarEndCap::square;
    configuration.notchMargin = 12.5;
    configuration.vellBarAppearance.hasBorder = true;
    const OrderedJSON written = encodeAppearanceConfiguration(configuration);
    EXPECT_TRUE(written["darkModeConfiguration"]["hasBorder"].get<bool>());
    EXPECT_FALSE(written["lightModeConfiguration"]["hasBorder"].get<bool>());
    EXPECT_EQ(written["lightModeConfiguration"].size(), 20u);
    EXPECT_EQ(decodeAppearanceConfiguration(written), configuration);
}

}  // namespace
}  // namespace vell
