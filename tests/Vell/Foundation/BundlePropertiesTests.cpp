/*
 * Checks the texts read from a bundle's property list: the display name, which has fallbacks, and
 * the version, build and legal notice, which have none. Each test writes its own entries into a
 * ResourceBundle and passes that bundle to the functions.
 */
#include "Vell/Foundation/BundleProperties.h"

#include "tests/Support/ResourceBundle.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using test::ResourceBundle;

TEST(BundlePropertiesTest, TheNameFallsBackFromDisplayNameToNameToVell) {
    // An entry of the wrong type counts as missing: the integer display name in the third case is
    // skipped and CFBundleName is used.
    const struct {
        const char* description;
        ResourceBundle::Entries entries;
        const char* displayName;
    } cases[] = {
        {"both names", {{"CFBundleDisplayName", ResourceBundle::string("Vell Beta")}, {"CFBundleName", ResourceBundle::string("Vell")}}, "Vell Beta"},
        {"only the name", {{"CFBundleName", ResourceBundle::string("Vellum")}}, "Vellum"},
        {"a display name that is not text", {{"CFBundleDisplayName", "<integer>3</integer>"}, {"CFBundleName", ResourceBundle::string("Vellum")}}, "Vellum"},
        {"neither name", {}, "Vell"},
    };
    for (const auto& testCase : cases) {
        // Each case gets a fresh bundle, so no entry carries over from the previous one.
        const ResourceBundle app(testCase.entries);
        EXPECT_EQ(displayName(app.bundle()), testCase.displayName) << testCase.description;
    }
}

TEST(BundlePropertiesTest, VersionBuildAndLegalNoticeAreTheirTextsOrNone) {
    const ResourceBundle described(ResourceBundle::Entries{{"CFBundleShortVersionString", ResourceBundle::string("1.4")},
                                     {"CFBundleVersion", ResourceBundle::string("1402")},
                                     {"NSHumanReadableCopyright", ResourceBundle::string("Copyright © 2026 Dravik.")}});
    EXPECT_EQ(versionString(described.bundle()), "1.4");
    EXPECT_EQ(buildString(described.bundle()), "1402");
    EXPECT_EQ(legalNotice(described.bundle()), "Copyright © 2026 Dravik.");

    // The build entry is present here but is an integer, while the other two are absent; both
    // situations must give nullopt, not a converted number or an empty text.
    const ResourceBundle bare(ResourceBundle::Entries{{"CFBundleVersion", "<integer>1402</integer>"}});
    EXPECT_EQ(versionString(bare.bundle()), std::nullopt);
    EXPECT_EQ(buildString(bare.bundle()), std::nullopt) << "only text counts";
    EXPECT_EQ(legalNotice(bare.bundle()), std::nullopt);
}

}  // namespace
}  // namespace vell
