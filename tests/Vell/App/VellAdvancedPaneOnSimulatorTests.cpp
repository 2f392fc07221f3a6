#include "Platform/Graphics/Png.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace vell {
namespace {

using test::grantScreenCapture;
using test::runDefaults;
using test::VellOnSimulatorTest;

// Vell set up before, its sheets answered, its settings last shown on the Advanced pane: the person opens the
// settings and works the pane with the mouse, looking at the wide display (scale 2) to find its controls.
class VellAdvancedPaneOnSimulatorTest : public VellOnSimulatorTest {
protected:
    VellAdvancedPaneOnSimulatorTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasCompletedFirstLaunch", "hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Advanced"}).status, 0);
              grantScreenCapture(configHome);
          }) {}

    // The settings window's frame once it shows what Vell drew.
    std::optional<Rect> settingsFrame() {
        std::istringstream lines(simulator.run({"windows"}).out);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> fields = test::tabSeparatedFields(line);
            if (fields.size() < 11 || fields[2] != kDomain || fields[3] != "Vell" || fields[10] != "image") continue;
            return Rect{{std::stod(fields[4]), std::stod(fields[5])}, {std::stod(fields[6]), std::stod(fields[7])}};
        }
        return std::nullopt;
    }
    ImageRef look() {
        const auto file = pictures.path() / ("screen-" + std::to_string(++looks) + ".png");
        EXPECT_EQ(simulator.run({"snapshot", "--whole", file.string()}).status, 0);
        return readPng(file);
    }
    // A switch as a person sees one in the pane's detail, right of the pane list: a small white box with a border,
    // between 7 and 14 points across each way. Answers its middle.
    static std::optional<Point> findSwitch(const CGImage& screen, const Rect& frame) {
        const auto isWhite = [&](double x, double y) {
            const Pixel pixel = screen.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
            return pixel.red > 252 && pixel.green > 252 && pixel.blue > 252;
        };
        const auto run = [&](double x, double y, double dx, double dy) {
            double length = 0;
            while (length < 20 && isWhite(x + dx * length, y + dy * length)) length += 0.5;
            return length;
        };
        for (double y = frame.minY() + 40; y < frame.maxY() - 20; y += 0.5) {
            for (double x = frame.minX() + 200; x < frame.maxX() - 20; x += 0.5) {
                if (!isWhite(x, y) || isWhite(x - 0.5, y) || isWhite(x, y - 0.5)) continue;
                const double across = run(x, y, 1, 0);
                const double down = run(x, y, 0, 1);
                if (across >= 7 && across <= 14 && down >= 7 && down <= 14) return Point{x + across / 2, y + down / 2};
            }
        }
        return std::nullopt;
    }
    std::set<std::filesystem::path> logFiles() const {
        std::set<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(home.path() / "state" / "Vell" / "Logs", error)) {
            if (entry.path().extension() == ".log") files.insert(entry.path());
        }
        return files;
    }

    const test::TemporaryFolder pictures{"screens"};
    int looks = 0;
};

TEST_F(VellAdvancedPaneOnSimulatorTest, SwitchingDiagnosticLoggingOnStoresItAndStartsANewLogFile) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const std::set<std::filesystem::path> before = logFiles();
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    ASSERT_TRUE(waitFor([&] { return settingsFrame().has_value(); })) << simulator.run({"windows"}).out;
    const Rect frame = *settingsFrame();

    // The logging switch is the only one left in sight once the pane is scrolled to its end.
    const auto middle = [](double value) { return std::to_string(static_cast<int>(value)); };
    ASSERT_EQ(simulator.run({"move", middle(frame.midX()), middle(frame.midY())}).status, 0);
    for (int notch = 0; notch < 20; ++notch) ASSERT_EQ(simulator.run({"scroll", "0", "-10"}).status, 0);
    std::optional<Point> loggingSwitch;
    ASSERT_TRUE(waitFor([&] { return (loggingSwitch = findSwitch(*look(), frame)).has_value(); }));
    ASSERT_EQ(simulator.run({"click", middle(loggingSwitch->x), middle(loggingSwitch->y)}).status, 0);

    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "EnableDiagnosticLogging"}).out == "1\n"; }))
        << defaults({"read", kDomain, "EnableDiagnosticLogging"}).out;
    EXPECT_TRUE(waitFor([&] {
        for (const auto& file : logFiles()) {
            if (!before.contains(file)) return true;
        }
        return false;
    })) << "a new log file in the log folder";
}

}  // namespace
}  // namespace vell
