#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellEnvironment.h"

#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;

constexpr char kOverlayDomain[] = "com.dravik.Vell";

// The whole wide display (scale 2) as a person sees it in a snapshot, a point at a time.
class WholeDisplayLook {
public:
    using Colour = std::array<long, 3>;
    explicit WholeDisplayLook(ImageRef image) : image_(std::move(image)) {}
    Colour at(Point point) const {
        const Pixel pixel = image_->pixel(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
        return {std::lround(pixel.red), std::lround(pixel.green), std::lround(pixel.blue)};
    }

private:
    ImageRef image_;
};

// The real Vell, from its bundle in the build, on a `vell-sim serve` of the wide display with its two Spaces, with
// leave to capture the screen and an appearance of the test's stored before it launches: a full shape with round
// caps and an opaque red tint. Real processes answer in real time: each wait looks again until a bound.
class VellOverlayOnSimulatorTest : public ::testing::Test {
protected:
    static constexpr auto kBound = 60s;
    static constexpr WholeDisplayLook::Colour kRed{255, 0, 0};
    // The menu bar is 24 points high across the 2560-point display; the overlay's band reaches 5 points below it.
    static constexpr Point kMiddle{1280, 12};
    static constexpr Point kTopLeftCorner{0.5, 0.5};
    static constexpr Point kTopRow{1280, 0.25};
    static constexpr Point kBand{1280, 26.5};

    VellOverlayOnSimulatorTest() {
        MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
        configuration.shapeKind = MenuBarShapeKind::full;
        configuration.fullShapeInfo = {MenuBarEndCap::round, MenuBarEndCap::round};
        configuration.staticConfiguration.tintKind = MenuBarTintKind::solid;
        configuration.staticConfiguration.tintColor = CGColor{ColorSpace::sRGB, {1, 0, 0, 1}};
        configuration.staticConfiguration.tintOpacity = 1;
        const PlistData data = encodeMenuBarAppearanceConfigurationData(configuration);
        const std::string hex =
            test::defaultsData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        EXPECT_EQ(defaults({"write", kOverlayDomain, "MenuBarAppearanceConfigurationV2", "-data", hex}).status, 0);
        EXPECT_EQ(defaults({"write", kOverlayDomain, "hasCompletedFirstLaunch", "-bool", "true"}).status, 0);
        EXPECT_EQ(simulator.run({"grant", "screen-capture", kOverlayDomain}).status, 0);
    }
    ~VellOverlayOnSimulatorTest() override {
        if (vell) vell->stop();
        simulator.stop();
    }

    test::ToolResult defaults(const std::vector<std::string>& arguments) const {
        return test::runTool(test::builtTool("defaults").string(), arguments,
                             {{"XDG_CONFIG_HOME", simulator.configHome().string()}});
    }
    void launch() {
        vell.emplace("../Vell.app/Contents/MacOS/Vell", std::vector<std::string>{},
                     test::vellEnvironment(simulator, home.path()));
    }
    WholeDisplayLook look() {
        return WholeDisplayLook(simulator.wholeDisplay());
    }
    // Whether the whole snapshot comes to show `colour` at `point` (or, with `shown` false, anything else) within
    // `bound`.
    bool comesToShow(Point point, const WholeDisplayLook::Colour& colour, bool shown,
                     std::chrono::milliseconds bound) {
        for (const auto deadline = std::chrono::steady_clock::now() + bound;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
            if ((look().at(point) == colour) == shown) return true;
        }
        return (look().at(point) == colour) == shown;
    }
    bool waitUntil(const std::function<bool()>& done) const {
        for (const auto deadline = std::chrono::steady_clock::now() + kBound;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
            if (done()) return true;
        }
        return done();
    }
    // The x and width of the bar's item of that title in `vell-sim layout`.
    std::optional<std::pair<double, double>> barItemTitled(const std::string& title) const {
        std::istringstream lines(simulator.run({"layout"}).out);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> fields = test::tabSeparatedFields(line);
            if (fields.size() == 7 && fields[5] == title) return std::pair{std::stod(fields[1]), std::stod(fields[2])};
        }
        return std::nullopt;
    }
    // The hidden section's divider at its full length, as every launch leaves it.
    double hiddenDividerWidth() const {
        const auto divider = barItemTitled("Vell.ControlItem.Hidden");
        return divider ? divider->second : 0.0;
    }
    void expectTheHiddenSectionHidden() const {
        EXPECT_GE(hiddenDividerWidth(), 10000) << simulator.run({"layout"}).out;
    }
    void run(const std::vector<std::string>& arguments) const {
        const test::ToolResult result = simulator.run(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
    }

    const test::TemporaryFolder home{"vell-overlay-home"};
    sim::test::SimulatorProcess simulator{
        {"--scenario", (test::fromBuildTree(VELL_SCENARIOS_DIR) / "wide-display.json").string()}};
    std::optional<test::ToolProcess> vell;
};

// The shape is drawn over the menu bar of a launch that left the hidden section hidden, its divider stretched over
// the application menus, and nowhere else: not in the corner its round cap leaves out, not on the bar's top row,
// not in the band below it. Mission Control hides it within a second; it comes back after.
TEST_F(VellOverlayOnSimulatorTest, TheStoredShapeIsDrawnOverTheMenuBarAndHiddenWhileMissionControlIsUp) {
    const WholeDisplayLook before = look();
    launch();
    ASSERT_TRUE(comesToShow(kMiddle, kRed, true, kBound));
    expectTheHiddenSectionHidden();
    const WholeDisplayLook drawn = look();
    for (const Point& point : {kTopLeftCorner, kTopRow, kBand}) {
        EXPECT_EQ(drawn.at(point), before.at(point)) << point.x << ", " << point.y;
    }
    run({"mission-control", "on"});
    EXPECT_TRUE(comesToShow(kMiddle, kRed, false, 1s));
    run({"mission-control", "off"});
    EXPECT_TRUE(comesToShow(kMiddle, kRed, true, kBound));
}

// The panel lives on one Space at a time: after a switch to the display's other Space it is re-homed onto it, and
// back again after the switch back.
TEST_F(VellOverlayOnSimulatorTest, TheShapeFollowsTheDisplayOntoTheSpaceItShows) {
    launch();
    ASSERT_TRUE(comesToShow(kMiddle, kRed, true, kBound));
    run({"space", "1", "2"});
    EXPECT_TRUE(comesToShow(kMiddle, kRed, true, 2s)) << "on the second Space";
    run({"space", "1", "1"});
    EXPECT_TRUE(comesToShow(kMiddle, kRed, true, 2s)) << "back on the first";
}

}  // namespace
}  // namespace vell
