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
    // The settings window the person opened once Vell is set up, its sidebar's places and how it looks then.
    struct OpenedWindow {
        Rect frame;
        SidebarPlaces places;
        Screenshot before;
    };
    std::optional<OpenedWindow> openTheWindow() {
        if (!waitUntilReadyAndHidden()) return std::nullopt;
        EXPECT_EQ(simulator.run({"open", kDomain}).status, 0);
        if (!waitFor([&] { return settingsWindow().has_value(); })) return std::nullopt;
        const Rect frame = settingsWindow()->frame;
        std::optional<SidebarPlaces> places;
        if (!waitFor([&] { return (places = sidebarPlaces(look(), frame)).has_value(); })) return std::nullopt;
        return OpenedWindow{frame, *places, look()};
    }
};

TEST_F(VellSearchingTheSettingsOnSimulatorTest, ATypedQueryListsItsResultsAndClickingTheFirstOpensItsPane) {
    const std::optional<OpenedWindow> opened = openTheWindow();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = opened->frame;
    const SidebarPlaces places = opened->places;
    const Screenshot& before = opened->before;
    ASSERT_GT(places.fieldBottom - places.fieldTop, 10) << "the field stands above the list";

    ASSERT_TRUE(click(places.x, (places.fieldTop + places.fieldBottom) / 2));
    ASSERT_EQ(simulator.run({"type", "login"}).status, 0);
    EXPECT_TRUE(waitFor([&] {
        return !sameBand(look(), before, frame, places.listTop, places.listTop + 60);
    })) << "the results in place of the pane list";

    // The first group's header, then its first row: "Launch at Login" of General.
    ASSERT_TRUE(click(places.x, places.listTop + 26 + 3 + 12));
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "LastSettingsPane"}).out == "General\n"; }))
        << defaults({"read", kDomain, "LastSettingsPane"}).out;
    EXPECT_TRUE(waitFor([&] { return sameBand(look(), before, frame, places.fieldTop, places.fieldBottom); }))
        << "the field is empty again";
}

// A query typed shows the field's clear button at its trailing end, where the empty field showed nothing; the person
// clicks it, which empties the query and brings the pane list back.
TEST_F(VellSearchingTheSettingsOnSimulatorTest, TheClearButtonShowsOnceAQueryIsTypedAndClickingItEmptiesTheQuery) {
    const std::optional<OpenedWindow> opened = openTheWindow();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = opened->frame;
    const SidebarPlaces places = opened->places;
    const Screenshot& before = opened->before;
    // The field's trailing end inside its capsule's edge, whose line turns stronger while the field has focus.
    const Rect trailingEnd =
        makeRect(frame.minX() + 125, places.fieldTop + 5, 35, places.fieldBottom - places.fieldTop - 10);

    ASSERT_TRUE(click(places.x, (places.fieldTop + places.fieldBottom) / 2));
    ASSERT_EQ(simulator.run({"type", "hover"}).status, 0);
    std::optional<double> button;
    ASSERT_TRUE(waitFor([&] {
        const Screenshot typed = look();
        for (double x = trailingEnd.maxX(); x > trailingEnd.minX(); x -= 0.5) {
            if (typed.differsWithin(before, makeRect(x, trailingEnd.minY(), 0.5, trailingEnd.height()))) {
                button = x - 6;
                return true;
            }
        }
        return false;
    })) << "the clear button shows";

    ASSERT_TRUE(click(*button, (places.fieldTop + places.fieldBottom) / 2));
    EXPECT_TRUE(waitFor([&] {
        const Screenshot cleared = look();
        return !cleared.differsWithin(before, trailingEnd) &&
               sameBand(cleared, before, frame, places.listTop, places.listTop + 60);
    })) << "the button gone with the query, the pane list back";
}

}  // namespace
}  // namespace vell
