/*
 * Checks how a bundle is found from a path and what it then answers: its identifier, its string
 * info values and its resources. The first two tests read the built application, so they need that
 * build to exist; the resource test writes a temporary bundle of its own. Lookups that find
 * nothing give an empty result.
 */
#include "Platform/Bundle/Bundle.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/ResourceBundle.h"

#include <gtest/gtest.h>

#include <string>

namespace vell {
namespace {

using test::builtApplication;

TEST(BundleTest, BuiltApplicationCarriesItsInfoValues) {
    const auto app = Bundle::at(builtApplication());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->identifier(), "com.dravik.Vell");
    for (const char* key : {"CFBundleName", "CFBundleDisplayName", "CFBundleShortVersionString", "CFBundleVersion",
                            "VellRepositoryURL", "VellDonateURL", "VellLaunchctlExecutableURI",
                            "VellMenuBarItemSpacingExecutableURI", "SUFeedURL"}) {
        EXPECT_TRUE(app->infoString(key)) << key;
    }
    EXPECT_FALSE(app->infoString("LSUIElement")) << "only string values are answered";
}

TEST(BundleTest, ServicesLiveInsideTheApplication) {
    const struct {
        const char* name;
        const char* identifier;
    } services[] = {{"Pellis", "com.dravik.Vell.Pellis"}, {"Corvin", "com.dravik.Vell.Corvin"}};
    for (const auto& service : services) {
        const auto executable = builtApplication() / "Contents/XPCServices" / (std::string(service.name) + ".xpc") /
                                "Contents/MacOS" / service.name;
        // The executable lies inside two nested bundles, the service and the application around
        // it. The nearest one must win, or the identifier would be the application's.
        const auto bundle = Bundle::containing(executable);
        ASSERT_TRUE(bundle) << service.name;
        EXPECT_EQ(bundle->identifier(), service.identifier);
    }
    const auto capture = Bundle::at(builtApplication() / "Contents/XPCServices/Corvin.xpc");
    EXPECT_TRUE(capture->infoString("VellSkyLightFrameworkPath"));
}

TEST(BundleTest, ExecutableOutsideABundleHasNone) {
    EXPECT_FALSE(Bundle::containing("/usr/bin/env"));
    // The main bundle is a plain value, not an optional, so having no bundle shows as an empty one
    // without an identifier.
    EXPECT_TRUE(Bundle::main().isEmpty()) << "the test runner is not inside a bundle";
    EXPECT_FALSE(Bundle::main().identifier());
}

TEST(BundleTest, ResourceLookupStaysInsideResources) {
    const test::ResourceBundle temporary;
    temporary.writeResource("icon.png", "x");
    const Bundle bundle = temporary.bundle();

    EXPECT_EQ(bundle.resource("icon.png"), temporary.resourcesPath() / "icon.png");
    EXPECT_FALSE(bundle.resource("missing.png"));
    EXPECT_FALSE(bundle.resource("../Info.plist"));
    // The parent directory does exist, so a check for existence alone would let this name through.
    EXPECT_FALSE(bundle.resource(".."));
}

}  // namespace
}  // namespace vell
