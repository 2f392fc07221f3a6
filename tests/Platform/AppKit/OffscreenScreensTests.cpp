/*
 * Checks the screen configuration written for Qt's offscreen platform and the environment variable
 * that points Qt to it. The first test reads the JSON directly; the second creates
 * `OffscreenScreens` under different starting values and looks at the variable during and after
 * its lifetime.
 */
#include "Platform/AppKit/OffscreenScreens.h"
#include "Platform/Coding/Json.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/ScopedEnvironmentVariable.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vell::test {
namespace {

using nlohmann::json;

// The MacBook, and a Studio Display right of it with their tops aligned, as AppKit places them (y up).
const std::vector<Screen> kScreens = {
    {.displayID = 1, .localizedName = "Built-in Retina Display", .frame = makeRect(0, 0, 1512, 982), .backingScaleFactor = 2},
    {.displayID = 2, .localizedName = "Studio Display", .frame = makeRect(1512, -458, 2560, 1440), .backingScaleFactor = 2},
};

// Keeps an unset variable apart from an empty one, and copies the text because the environment may
// change after the call.
std::optional<std::string> platformVariable() {
    const char* value = std::getenv("QT_QPA_PLATFORM");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(OffscreenScreensTest, QtsScreensStandWhereTheDisplaysDoInTheWindowServersSpaceWithoutFrames) {
    const json configuration = json::parse(offscreenConfiguration(kScreens));
    EXPECT_EQ(configuration.at("windowFrameMargins"), false);
    const json& screens = configuration.at("screens");
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].at("name"), "Built-in Retina Display");
    const auto place = [](const json& screen) {
        return makeRect(screen.at("x"), screen.at("y"), screen.at("width"), screen.at("height"));
    };
    EXPECT_EQ(place(screens[0]), makeRect(0, 0, 1512, 982));
    // The display's top in AppKit's space is -458 + 1440 = 982, the same as the MacBook's 0 + 982.
    // Measured down from the main screen's top, that is 982 - 982 = 0, so y changes from -458 to 0
    // while x and the size stay.
    EXPECT_EQ(place(screens[1]), makeRect(1512, 0, 2560, 1440)) << "tops aligned, y down";
    // The ratio is 1 even though the screen's backing scale factor is 2.
    EXPECT_EQ(screens[1].at("dpr"), 1) << "Qt's points are the window server's";
}

TEST(OffscreenScreensTest, ForItsLifetimeThePlainOffscreenPlatformReadsTheScreensAndTheEnvironmentComesBack) {
    const struct {
        const char* what;
        std::optional<std::string> before;
        bool configured;
    } cases[] = {
        {"nothing named", std::nullopt, true},
        {"the plain offscreen platform", "offscreen", true},
        {"another platform", "xcb", false},
        {"an offscreen platform configured otherwise", "offscreen:configfile=/elsewhere.json", false},
    };
    // Only an unset variable or plain "offscreen" is replaced; a value that names another platform
    // or its own configuration file is left as it was.
    for (const auto& [what, before, configured] : cases) {
        SCOPED_TRACE(what);
        const ScopedEnvironmentVariable environment("QT_QPA_PLATFORM", before);
        {
            const OffscreenScreens screens(kScreens);
            const std::string platform = platformVariable().value_or("");
            const std::string prefix = "offscreen:configfile=";
            if (configured) {
                ASSERT_THAT(platform, ::testing::StartsWith(prefix));
                // The file is read while `screens` is alive, as its path is only known from the
                // variable set for that time.
                EXPECT_EQ(readFile(platform.substr(prefix.size())), offscreenConfiguration(kScreens));
            } else {
                EXPECT_EQ(platformVariable(), before);
            }
        }
        // Outside the inner block, so the object is gone. For the first case this means the
        // variable is unset again, not merely empty.
        EXPECT_EQ(platformVariable(), before);
    }
}

}  // namespace
}  // namespace vell::test
