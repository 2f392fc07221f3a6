#include "Vell/Foundation/BundleProperties.h"

#include "tests/Support/TemporaryBundle.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using test::TemporaryBundle;

TEST(BundlePropertiesTest, TheNameFallsBackFromDisplayNameToNameToVell) {
    const struct {
        const char* description;
        TemporaryBundle::Entries entries;
        const char* displayName;
    } cases[] = {
        {"both names", {{"CFBundleDisplayName", TemporaryBundle::string("Vell Beta")}, {"CFBundleName", TemporaryBundle::string("Vell")}}, "Vell Beta"},
        {"only the name", {{"CFBundleName", TemporaryBundle::string("Vellum")}}, "Vellum"},
        {"a display name that is not text", {{"CFBundleDisplayName", "<integer>3</integer>"}, {"CFBundleName", TemporaryBundle::string("Vellum")}}, "Vellum"},
        {"neither name", {}, "Vell"},
    };
    for (const auto& testCase : cases) {
        const TemporaryBundle app(testCase.entries);
        EXPECT_EQ(displayName(app.bundle()), testCase.displayName) << testCase.description;
    }
}

TEST(BundlePropertiesTest, VersionBuildAndLegalNoticeAreTheirTextsOrNone) {
    const TemporaryBundle described(TemporaryBundle::Entries{{"CFBundleShortVersionString", TemporaryBundle::string("1.4")},
                                     {"CFBundleVersion", TemporaryBundle::string("1402")},
                                     {"NSHumanReadableCopyright", TemporaryBundle::string("Copyright © 2026 Dravik.")}});
    EXPECT_EQ(versionString(described.bundle()), "1.4");
    EXPECT_EQ(buildString(described.bundle()), "1402");
    EXPECT_EQ(legalNotice(described.bundle()), "Copyright © 2026 Dravik.");

    const TemporaryBundle bare(TemporaryBundle::Entries{{"CFBundleVersion", "<integer>1402</integer>"}});
    EXPECT_EQ(versionString(bare.bundle()), std::nullopt);
    EXPECT_EQ(buildString(bare.bundle()), std::nullopt) << "only text counts";
    EXPECT_EQ(legalNotice(bare.bundle()), std::nullopt);
}

}  // namespace
}  // namespace vell
