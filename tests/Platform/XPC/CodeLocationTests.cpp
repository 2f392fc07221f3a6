#include "Platform/Bundle/Bundle.h"
#include "Platform/Security/CodeLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace vell {
namespace {

namespace fs = std::filesystem;

TEST(CodeLocationTest, ApplicationOfAnExecutableIsFoundOnlyInTheTwoBundlePlaces) {
    const struct {
        const char* executable;
        std::optional<fs::path> application;
    } cases[] = {
        {"/b/Vell.app/Contents/MacOS/Vell", "/b/Vell.app"},
        {"/b/Vell.app/Contents/XPCServices/Pellis.xpc/Contents/MacOS/Pellis", "/b/Vell.app"},
        {"/usr/bin/env", std::nullopt},
        {"/b/Vell.app/Contents/Resources/tool", std::nullopt},
        {"/b/Vell.app/Contents/MacOS/Helpers/tool", std::nullopt},
        {"/b/Pellis.xpc/Contents/MacOS/Pellis", std::nullopt},
        {"/b/Vell.app/Contents/XPCServices/Inner/Pellis.xpc/Contents/MacOS/Pellis", std::nullopt},
        {"/b/Vell.app/Contents/Frameworks/Pellis.xpc/Contents/MacOS/Pellis", std::nullopt},
        {"/b/Other.app/Contents/MacOS/../../../Vell.app/Contents/MacOS/Vell", std::nullopt},
        {"/b/Vell.app/Contents/MacOS/./Vell", std::nullopt},
        {"/b/Vell.app/Contents/MacOS//Vell", "/b/Vell.app"},
        {"Vell.app/Contents/MacOS/Vell", std::nullopt},
        {"/b/.app/Contents/MacOS/Vell", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(enclosingApplicationBundle(testCase.executable), testCase.application) << testCase.executable;
    }
}

TEST(CodeLocationTest, TestsRunFromABundleOfTheirOwn) {
    const auto& application = ownApplicationBundle();
    ASSERT_TRUE(application);
    EXPECT_EQ(application->filename(), "XPCTests.app");
    EXPECT_EQ(Bundle::main().path(), *application);
}

// Threads of the process (a service's peer checks) may read the bundle while the process exits: it stays whole after
// the destructors of statics made after it have run. An exit handler registered before the bundle is first read
// runs after them.
TEST(CodeLocationDeathTest, TheOwnBundleStaysWholeWhileTheProcessExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, where nothing has read the bundle yet
    EXPECT_EXIT(
        {
            std::atexit([] {
                if (ownApplicationBundle()->filename() != "XPCTests.app") std::_Exit(2);
            });
            if (!ownApplicationBundle()) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vell
