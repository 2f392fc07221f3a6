#include "Vell/Profiles/ProfileManager.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::runDefaults;
using test::Screenshot;
using test::VellSettingsOnSimulatorTest;

constexpr char kTabKey[] = "48";
constexpr char kSpaceKey[] = "49";

// Writes the profiles through the profile manager, as Vell keeps them: "Desk", then "Hover", which shows the
// hidden section on hover.
void storeProfiles(const std::filesystem::path& profilesFolder) {
    test::FreshStandardDefaults scratch;
    ProfileManager manager(profilesFolder, &scratch.defaults());
    std::vector<ProfileMetadata> entries;
    for (const auto& [name, hover] : {std::pair{"Desk", false}, {"Hover", true}}) {
        Profile profile{.id = UUID::random(), .name = name, .createdAt = WallClock::now(), .modifiedAt = WallClock::now()};
        profile.generalSettings.showOnHover = hover;
        entries.push_back({.id = profile.id, .name = name, .createdAt = profile.createdAt, .modifiedAt = profile.modifiedAt});
        manager.setProfiles(entries);
        manager.saveProfile(profile);
    }
}

// The settings window opened on the Profiles pane, its sheets answered before, with the two profiles stored and
// none of them active. The person finds the new-profile field as a white box right of the pane list and moves
// from it with the keyboard.
class VellProfilesPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellProfilesPaneOnSimulatorTest()
        : VellSettingsOnSimulatorTest([this](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Profiles"}).status, 0);
              storeProfiles(profilesFolder());
          }) {}

    std::filesystem::path profilesFolder() const { return home.path() / "data" / "Vell" / "Profiles"; }
    // The top of the green check mark of the active profile's row; none while no row carries it.
    static std::optional<double> markTop(const Screenshot& screen, const Rect& frame) {
        for (double y = frame.minY() + 40; y < frame.maxY(); y += 0.5) {
            for (double x = frame.minX() + 200; x < frame.minX() + 320; x += 0.5) {
                const Screenshot::Colour colour = screen.at({x, y});
                if (colour[0] < 110 && colour[1] > 170 && colour[2] < 130) return y;
            }
        }
        return std::nullopt;
    }
    void press(const char* key, const char* modifiers = nullptr) {
        std::vector<std::string> command{"key", key};
        if (modifiers) command.insert(command.end(), {"--modifiers", modifiers});
        ASSERT_EQ(simulator.run(command).status, 0);
    }
    void clickAt(Point point) {
        ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(point.x)), std::to_string(static_cast<int>(point.y))})
                      .status,
                  0);
    }
    // The mark stands on the row right above the field: the last profile's.
    static bool marksLastRow(double mark, const Point& field) { return mark < field.y && mark > field.y - 60; }
};

TEST_F(VellProfilesPaneOnSimulatorTest, ApplyOnTheSecondProfileMarksItsRowAndPutsItsSettingsInForce) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    std::optional<Point> field;
    ASSERT_TRUE(waitFor([&] { return (field = test::firstTextField(look(), *frame)).has_value(); }));
    EXPECT_FALSE(markTop(look(), *frame)) << "no profile is active yet";
    EXPECT_NE(defaults({"read", kDomain, "ShowOnHover"}).out, "1\n");

    // Back from the field over the second row's more-actions menu, its Update indicator and Update, to Apply.
    clickAt(*field);
    for (int step = 0; step < 4; ++step) press(kTabKey, "shift");
    press(kSpaceKey);

    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "ShowOnHover"}).out == "1\n"; }))
        << defaults({"read", kDomain}).out;
    std::optional<double> mark;
    EXPECT_TRUE(waitFor([&] { return (mark = markTop(look(), *frame)).has_value(); }));
    if (mark) {
        EXPECT_TRUE(marksLastRow(*mark, *field)) << *mark << " above " << field->y;
    }
}

TEST_F(VellProfilesPaneOnSimulatorTest, SaveCurrentStoresTheTypedNameAsANewActiveProfile) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    std::optional<Point> field;
    ASSERT_TRUE(waitFor([&] { return (field = test::firstTextField(look(), *frame)).has_value(); }));
    const auto profileFiles = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(profilesFolder())) {
            count += entry.path().extension() == ".json" && entry.path().filename() != "profiles.json";
        }
        return count;
    };
    ASSERT_EQ(profileFiles(), 2);

    clickAt(*field);
    ASSERT_EQ(simulator.run({"type", "Travel"}).status, 0);
    press(kTabKey);
    press(kSpaceKey);

    // Vell writes the new profile's file before the manifest that lists it.
    EXPECT_TRUE(waitFor([&] {
        return profileFiles() == 3 &&
               test::readFile(profilesFolder() / "profiles.json").find("\"Travel\"") != std::string::npos;
    })) << test::readFile(profilesFolder() / "profiles.json");
    std::optional<Point> movedField;
    std::optional<double> mark;
    EXPECT_TRUE(waitFor([&] {
        const Screenshot screen = look();
        movedField = test::firstTextField(screen, *frame);
        mark = markTop(screen, *frame);
        return movedField && mark && marksLastRow(*mark, *movedField);
    })) << "the new last row carries the mark";
}

// The preview's popover of the last row, "Hover", opened from its eye button, which the person reaches from the
// name field with the keyboard: it stands above the settings window with its arrow's tip on the bottom edge of a
// button of that row, right above the field. Escape closes it and hands the keys back to the window; opened
// again by a click on that button, a click elsewhere in the window closes it too, which leaves no popover behind
// the window.
TEST_F(VellProfilesPaneOnSimulatorTest, ThePreviewStandsAtItsEyeButtonAboveTheWindowAndEscapeOrAClickOutsideClosesIt) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    std::optional<Point> field;
    ASSERT_TRUE(waitFor([&] { return (field = test::firstTextField(look(), *frame)).has_value(); }));
    const Screenshot closed = look();
    const auto popover = [&]() -> std::optional<test::ListedWindow> {
        for (const test::ListedWindow& window : test::parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.title.empty() && window.level == windowLevels::floating &&
                window.hasImage && window.onScreen) {
                return window;
            }
        }
        return std::nullopt;
    };
    // Back from the field over the row's more-actions menu, its Update indicator, Update and Apply, to the eye.
    clickAt(*field);
    for (int step = 0; step < 5; ++step) press(kTabKey, "shift");
    press(kSpaceKey);

    // Where it comes to stand, as the row it hangs from takes its place.
    std::optional<test::ListedWindow> shown;
    ASSERT_TRUE(waitFor([&] {
        const std::optional<test::ListedWindow> before = shown;
        shown = popover();
        return shown && before && shown->frame == before->frame;
    })) << simulator.run({"windows"}).out;
    EXPECT_GT(shown->level, settingsWindow()->level) << "above the settings window";
    EXPECT_GT(shown->frame.minY(), field->y - 50) << "not below the row: " << shown->frame.minY() << " for " << field->y;
    EXPECT_LT(shown->frame.minY(), field->y - 5) << "at the row, right above the field";
    // The tip: the popover's first point along its top edge, where the button drawn above ends.
    const Screenshot open = look();
    std::optional<Point> tip;
    ASSERT_TRUE(waitFor([&] {
        const Screenshot drawn = look();
        for (double x = shown->frame.minX(); x < shown->frame.maxX(); x += 0.5) {
            const Point edge{x, shown->frame.minY() + 1};
            if (drawn.at(edge) != closed.at(edge)) {
                tip = Point{x + 0.5, shown->frame.minY()};
                return true;
            }
        }
        return false;
    })) << "the arrow drawn";
    const Point aboveTip{tip->x, tip->y - 3};
    EXPECT_NE(open.at(aboveTip), open.at({frame->minX() + 205, aboveTip.y})) << "a button right above the tip";

    press("53");
    EXPECT_TRUE(waitFor([&] { return !popover(); })) << "Escape closes it";
    EXPECT_TRUE(waitFor([&] { return test::settingsWindowIsKey(simulator.run({"windows"}).out); }))
        << "the window takes the keys again";
    clickAt({tip->x, tip->y - 5});
    ASSERT_TRUE(waitFor([&] { return popover().has_value(); })) << "opened again";
    clickAt({frame->midX(), frame->maxY() - 20});
    EXPECT_TRUE(waitFor([&] { return !popover(); })) << "a click in the window closes it";
}

}  // namespace
}  // namespace vell
