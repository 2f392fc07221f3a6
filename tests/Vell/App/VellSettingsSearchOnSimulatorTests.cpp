#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>

namespace vell {
namespace {

using test::runDefaults;
using test::Screenshot;
using test::VellSettingsOnSimulatorTest;

// The settings window opened on About, its sheets answered before; the search field above the pane list, found on
// the screen as a person finds it.
class VellSearchingTheSettingsOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellSearchingTheSettingsOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "About"}).status, 0);
          }) {}

    // Down the sidebar's middle: the top of the white pane list, then, up from it, the field's band.
    struct SidebarPlaces {
        double x;
        double listTop;
        double fieldTop;
        double fieldBottom;
    };
    static std::optional<SidebarPlaces> sidebarPlaces(const Screenshot& screen, const Rect& frame) {
        const Screenshot::Colour white{255, 255, 255};
        const double x = frame.minX() + 90;
        double y = frame.minY() + 1;
        while (y < frame.maxY() && screen.at({x, y}) != white) y += 0.5;
        if (y >= frame.maxY()) return std::nullopt;
        const double listTop = y;
        const Screenshot::Colour gap = screen.at({x, listTop - 2});
        y = listTop - 2;
        while (y > frame.minY() && screen.at({x, y}) == gap) y -= 0.5;
        const double fieldBottom = y;
        while (y > frame.minY() && screen.at({x, y}) != gap) y -= 0.5;
        return SidebarPlaces{x, listTop, y, fieldBottom};
    }
    bool sameBand(const Screenshot& one, const Screenshot& other, const Rect& frame, double top, double bottom) {
        return !one.differsWithin(other, makeRect(frame.minX(), top, 180, bottom - top));
    }
    bool click(double x, double y) {
        return simulator.run({"click", std::to_string(static_cast<int>(x)), std::to_string(static_cast<int>(y))})
                   .status == 0;
    }
};

TEST_F(VellSearchingTheSettingsOnSimulatorTest, ATypedQueryListsItsResultsAndClickingTheFirstOpensItsPane) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); })) << simulator.run({"windows"}).out;
    const Rect frame = settingsWindow()->frame;
    std::optional<SidebarPlaces> places;
    ASSERT_TRUE(waitFor([&] { return (places = sidebarPlaces(look(), frame)).has_value(); }));
    const Screenshot before = look();
    ASSERT_GT(places->fieldBottom - places->fieldTop, 10) << "the field stands above the list";

    ASSERT_TRUE(click(places->x, (places->fieldTop + places->fieldBottom) / 2));
    ASSERT_EQ(simulator.run({"type", "login"}).status, 0);
    EXPECT_TRUE(waitFor([&] {
        return !sameBand(look(), before, frame, places->listTop, places->listTop + 60);
    })) << "the results in place of the pane list";

    // The first group's header, then its first row: "Launch at Login" of General.
    ASSERT_TRUE(click(places->x, places->listTop + 26 + 3 + 12));
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "LastSettingsPane"}).out == "General\n"; }))
        << defaults({"read", kDomain, "LastSettingsPane"}).out;
    EXPECT_TRUE(waitFor([&] { return sameBand(look(), before, frame, places->fieldTop, places->fieldBottom); }))
        << "the field is empty again";
}

}  // namespace
}  // namespace vell
