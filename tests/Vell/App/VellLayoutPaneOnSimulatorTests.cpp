#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>

namespace vell {
namespace {

using test::LayoutItem;
using test::runDefaults;
using test::VellSettingsOnSimulatorTest;

// The settings window opened on the Layout pane, its sheets answered before.
class VellLayoutPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellLayoutPaneOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Menu Bar Layout"}).status, 0);
          }) {}

    std::vector<LayoutItem> spacerItems() {
        std::vector<LayoutItem> spacers;
        for (const LayoutItem& shown : layout()) {
            if (shown.owner == "Vell" && shown.title.starts_with("Vell.Spacer.")) spacers.push_back(shown);
        }
        return spacers;
    }
    // A point inside the topmost button of the pane's detail as a person finds it: down a line through the
    // buttons' middle, right of the sections' headers, to the first button border, an unbroken dark line with light
    // above and below it (the filled bars above it are dark through, a line of text has gaps), and a little below it.
    static std::optional<Point> firstButton(const test::Screenshot& screen, const Rect& frame) {
        const auto isDark = [&screen](Point point) {
            return std::ranges::all_of(screen.at(point), [](long channel) { return channel < 200; });
        };
        const double x = frame.minX() + 260;
        for (double y = frame.minY() + 30; y < frame.maxY() - 10; y += 0.5) {
            bool isLine = true;
            for (double along = x - 12; isLine && along <= x + 12; along += 0.5) isLine = isDark({along, y});
            if (isLine && !isDark({x, y - 3}) && !isDark({x, y + 3})) return Point{x, y + 6};
        }
        return std::nullopt;
    }
    std::string storedSpacers() { return defaults({"read", kDomain, "MenuBarSpacers"}).out; }
    // The stored list is JSON data, which the defaults tool prints as hexadecimal digits: one "id" per spacer.
    long storedSpacerCount() {
        const std::string json = test::bytesOfDefaultsData(storedSpacers());
        long count = 0;
        for (std::size_t at = json.find("\"id\""); at != std::string::npos; at = json.find("\"id\"", at + 1)) ++count;
        return count;
    }
};

TEST_F(VellLayoutPaneOnSimulatorTest, AddSpacerPutsAFortyPointSpacerOfVellInTheMenuBarAndStoresIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); })) << simulator.run({"windows"}).out;
    ASSERT_THAT(spacerItems(), ::testing::IsEmpty());
    EXPECT_EQ(defaults({"read", kDomain, "MenuBarSpacers"}).status, 1) << "nothing stored yet";

    // The person clicks "Add Spacer", the first bordered button of the pane, below the bars, with screen recording
    // granted.
    const Rect frame = settingsWindow()->frame;
    std::optional<Point> addSpacer;
    ASSERT_TRUE(waitFor([&] { return (addSpacer = firstButton(look(), frame)).has_value(); }));
    ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(addSpacer->x)),
                             std::to_string(static_cast<int>(addSpacer->y))})
                  .status,
              0);
    ASSERT_TRUE(waitFor([&] { return !spacerItems().empty(); })) << simulator.run({"layout"}).out;
    ASSERT_EQ(spacerItems().size(), 1u) << simulator.run({"layout"}).out;
    EXPECT_EQ(spacerItems().front().width, 40);
    EXPECT_EQ(storedSpacerCount(), 1) << storedSpacers();
    EXPECT_EQ(vell.stop(), 0) << "Vell quits cleanly, its colour panel made for the spacers' rows";
}

}  // namespace
}  // namespace vell
