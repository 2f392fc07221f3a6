#include "Platform/Bundle/Bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vell {
namespace {

namespace fs = std::filesystem;

fs::path builtApp() { return fs::path(std::getenv("VELL_BUILD_DIR")) / "Vell.app"; }

TEST(BundleTest, BuiltApplicationCarriesItsInfoValues) {
    const auto app = Bundle::at(builtApp());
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
        const auto executable = builtApp() / "Contents/XPCServices" / (std::string(service.name) + ".xpc") /
                                "Contents/MacOS" / service.name;
        const auto bundle = Bundle::containing(executable);
        ASSERT_TRUE(bundle) << service.name;
        EXPECT_EQ(bundle->identifier(), service.identifier);
    }
    EXPECT_TRUE(Bundle::at(builtApp() / "Contents/XPCServices/Corvin.xpc")->infoString("VellSkyLightFrameworkPath"));
}

TEST(BundleTest, ExecutableOutsideABundleHasNone) {
    EXPECT_FALSE(Bundle::containing("/usr/bin/env"));
    EXPECT_TRUE(Bundle::main().isEmpty()) << "the test runner is not inside a bundle";
    EXPECT_FALSE(Bundle::main().identifier());
}

TEST(BundleTest, ResourceLookupStaysInsideResources) {
    const auto temp = fs::temp_directory_path() / ("vell-bundle-test-" + std::to_string(::getpid()) + ".app");
    fs::remove_all(temp);
    fs::create_directories(temp / "Contents/Resources");
    fs::copy_file(builtApp() / "Contents/Info.plist", temp / "Contents/Info.plist");
    std::ofstream(temp / "Contents/Resources/icon.png") << "x";
    const auto bundle = Bundle::at(temp);
    ASSERT_TRUE(bundle);

    EXPECT_EQ(bundle->resource("icon.png"), temp / "Contents/Resources/icon.png");
    EXPECT_FALSE(bundle->resource("missing.png"));
    EXPECT_FALSE(bundle->resource("../Info.plist"));
    EXPECT_FALSE(bundle->resource(".."));
    fs::remove_all(temp);
}

}  // namespace
}  // namespace vell
