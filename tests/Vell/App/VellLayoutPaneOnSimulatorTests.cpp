#include "tests/Support/ToolProcess.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <utility>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::LayoutItem;
using test::runDefaults;
using test::VellSettingsOnSimulatorTest;

// The settings window opened on the Layout pane, its sheets answered before.
class VellLayoutPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    explicit VellLayoutPaneOnSimulatorTest(Preparation more = {})
        : VellSettingsOnSimulatorTest([more](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Menu Bar Layout"}).status, 0);
              if (more) more(configHome);
          }) {}

    std::vector<LayoutItem> spacerItems() {
        std::vector<LayoutItem> spacers;
        for (const LayoutItem& shown : layout()) {
            if (shown.owner == "Vell" && shown.title.starts_with("Vell.Spacer.")) spacers.push_back(shown);
        }
        return spacers;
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
    ASSERT_TRUE(waitFor([&] { return (addSpacer = test::firstBorderedButton(look(), frame)).has_value(); }));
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

// The pane with the always-hidden section switched on or off before Vell starts, as the parameter says.
class VellLayoutResetOnSimulatorTest : public VellLayoutPaneOnSimulatorTest, public ::testing::WithParamInterface<bool> {
protected:
    VellLayoutResetOnSimulatorTest()
        : VellLayoutPaneOnSimulatorTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "EnableAlwaysHiddenSection", "-bool",
                                                 GetParam() ? "true" : "false"})
                            .status,
                        0);
          }) {}

    // The buttons of the lowest row of them in the pane, left to right, as a person finds them: up from the window's
    // bottom, where a line across the detail first crosses a button's fill (a light grey brighter than every
    // background of the window) for at least 40 points, then, within a button's height above it, the line that
    // crosses the most of them: the fill under a label in the form's font is too dark to count, and a line through
    // the labels meets the fill only between letters. Answers a point inside each.
    static std::vector<Point> lowestButtons(const test::Screenshot& screen, const Rect& frame) {
        constexpr double kButtonHeight = 24;
        std::vector<Point> lowest;
        std::optional<double> lowestLine;
        for (double y = frame.maxY() - 2; y > frame.minY() + 40; y -= 0.5) {
            if (lowestLine && y < *lowestLine - kButtonHeight) break;
            std::vector<Point> found = buttonFillsAcross(screen, frame, y);
            if (found.empty()) continue;
            if (!lowestLine) lowestLine = y;
            if (found.size() > lowest.size()) lowest = std::move(found);
        }
        return lowest;
    }
    // The middles of the stretches of a button's fill, at least 40 points long, along the line at `y`.
    static std::vector<Point> buttonFillsAcross(const test::Screenshot& screen, const Rect& frame, double y) {
        const auto isFill = [&](double x) {
            const test::Screenshot::Colour colour = screen.at({x, y});
            return colour[0] > 240 && colour[0] < 252 && colour[0] == colour[1] && colour[1] == colour[2];
        };
        std::vector<Point> found;
        for (double x = frame.minX() + 200; x < frame.maxX() - 20; x += 0.5) {
            double across = 0;
            while (isFill(x + across)) across += 0.5;
            if (across >= 40) found.push_back({x + across / 2, y});
            x += across;
        }
        return found;
    }
};

// "Reset Layout…", the last button of the pane, opens the choice of the section to move the items to: "Visible",
// "Hidden", "Always Hidden" only while that section is on, and "Cancel", which closes the choice again. So no reset
// into a section that is not there can be asked for.
TEST_P(VellLayoutResetOnSimulatorTest, TheResetOffersTheAlwaysHiddenSectionOnlyWhileItIsOn) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    // The person scrolls the pane to its end, again while its bars still fill and it grows, until its last button
    // stays where it is: with the pointer in the pane's left margin, away from the bars, which take a scroll
    // themselves.
    ASSERT_EQ(simulator.run({"move", std::to_string(static_cast<int>(frame.minX() + 190)),
                             std::to_string(static_cast<int>(frame.midY()))})
                  .status,
              0);
    std::vector<Point> buttons;
    ASSERT_TRUE(waitFor([&] {
        const std::vector<Point> before = buttons;
        EXPECT_EQ(simulator.run({"scroll", "0", "-100"}).status, 0);
        buttons = lowestButtons(look(), frame);
        return buttons.size() == 1 && buttons[0].x > frame.midX() && buttons == before;
    })) << buttons.size() << " buttons in the lowest row";

    ASSERT_TRUE(click(buttons[0]));
    // The choice opens below the button: the person scrolls down to it until its buttons stay where they are. A look
    // while the pane still scrolls or grows sees them where they were a moment before, and a click there misses.
    const std::size_t offered = GetParam() ? 4 : 3;
    ASSERT_TRUE(waitFor([&] {
        const std::vector<Point> before = buttons;
        EXPECT_EQ(simulator.run({"scroll", "0", "-100"}).status, 0);
        buttons = lowestButtons(look(), frame);
        return buttons.size() == offered && buttons == before;
    })) << buttons.size() << " buttons in the lowest row";

    ASSERT_TRUE(click(buttons.back()));
    EXPECT_TRUE(waitFor([&] { return lowestButtons(look(), frame).size() == 1; })) << "Cancel closes the choice";
}

INSTANTIATE_TEST_SUITE_P(AlwaysHiddenSection, VellLayoutResetOnSimulatorTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// The middle row of one layout bar as a person sees it: where the bar's own colour begins and ends, and the
// stretches of anything else along it, pictures and the New Items badge, left to right.
struct BarRow {
    double y = 0;
    double left = 0;
    double right = 0;
    std::vector<std::pair<double, double>> marks;

    // The widest stretch of the bar's colour between two marks, which a hole where a picture is missing widens.
    double widestGap() const {
        double widest = 0;
        for (std::size_t index = 1; index < marks.size(); ++index) {
            widest = std::max(widest, marks[index].first - marks[index - 1].second);
        }
        return widest;
    }
    double widestMark() const {
        double widest = 0;
        for (const auto& [from, to] : marks) widest = std::max(widest, to - from);
        return widest;
    }
    // The bar's colour right of its last mark: none when the bar cuts what it shows at its right end.
    double rightMargin() const { return marks.empty() ? right - left : right - marks.back().second; }
};

// The Layout pane of a Vell whose item pictures are drawn, as a person reads its bars on screen.
class VellLayoutBarsOnSimulatorTest : public VellLayoutPaneOnSimulatorTest {
protected:
    // No picture is this wide, but the badge is.
    static constexpr double kBadgeWidth = 60;

    // The bars down a line through the visible bar's empty left part, top to bottom: the visible bar is the first
    // stretch, at least 40 points high, of a colour darker than the window's; each bar below starts where that
    // colour comes again (the hidden bar's pictures cross the line). Each answered by its middle row.
    static std::vector<BarRow> bars(const test::Screenshot& screen, const Rect& frame) {
        const double x = frame.minX() + 450;
        const auto isBarLike = [](const test::Screenshot::Colour& colour) {
            return std::ranges::all_of(colour, [](long channel) { return channel < 215; });
        };
        std::vector<BarRow> found;
        std::optional<test::Screenshot::Colour> fill;
        for (double y = frame.minY() + 30; y < frame.maxY() - 10; y += 0.5) {
            const test::Screenshot::Colour colour = screen.at({x, y});
            if (!fill) {
                double down = 0;
                while (isBarLike(colour) && screen.at({x, y + down}) == colour && down < 40) down += 0.5;
                if (down < 40) continue;
                fill = colour;
            } else if (colour != *fill || (!found.empty() && y < found.back().y + 24 + 20)) {
                continue;
            }
            found.push_back(rowAt(screen, frame, y + 23, *fill));
            y += 47;
        }
        return found;
    }
    static BarRow rowAt(const test::Screenshot& screen, const Rect& frame, double y, const test::Screenshot::Colour& fill) {
        BarRow row{.y = y};
        double x = frame.minX() + 190;
        while (x < frame.maxX() && screen.at({x, y}) != fill) x += 0.5;
        row.left = x;
        double end = frame.maxX() - 10;
        while (end > x && screen.at({end, y}) != fill) end -= 0.5;
        row.right = end;
        for (double at = row.left; at <= row.right; at += 0.5) {
            if (screen.at({at, y}) == fill) continue;
            const double from = at;
            while (at <= row.right && screen.at({at, y}) != fill) at += 0.5;
            row.marks.emplace_back(from, at);
        }
        return row;
    }
    // The hidden section's items as `vell-sim layout` lists them, left to right.
    std::vector<LayoutItem> hiddenItems() {
        std::vector<LayoutItem> hidden;
        for (const LayoutItem& shown : layout()) {
            if (shown.title == "Vell.ControlItem.Hidden") break;
            hidden.push_back(shown);
        }
        return hidden;
    }
    bool scrollPane(const Rect& frame, int notches, const char* by) {
        if (simulator.run({"move", std::to_string(static_cast<int>(frame.midX())),
                           std::to_string(static_cast<int>(frame.midY()))})
                .status != 0) {
            return false;
        }
        for (int notch = 0; notch < notches; ++notch) {
            if (simulator.run({"scroll", "0", by}).status != 0) return false;
        }
        return true;
    }
};

// The person drags Sound's picture, the fourth left of the badge, from the hidden bar into the visible one: Sound
// moves in the menu bar, and the hidden bar closes up behind it and still shows the whole badge at its right end.
TEST_F(VellLayoutBarsOnSimulatorTest, AnItemDraggedOutOfTheHiddenBarLeavesItWholeWithTheWholeBadge) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    // The items' pictures drawn, whose outlines leave the bar's colour between them, where the placeholders' boxes
    // before them fill it.
    std::vector<BarRow> shown;
    ASSERT_TRUE(waitFor([&] { return (shown = bars(look(), frame)).size() == 2 && shown[1].widestGap() >= 10; }))
        << shown.size() << " bars";
    const BarRow hidden = shown[1];
    EXPECT_GE(hidden.rightMargin(), 5) << "the badge, whole";

    // Left of the badge: Spotlight, Battery, WiFi, Sound.
    double right = hidden.marks.back().first;
    const std::vector<LayoutItem> items = hiddenItems();
    ASSERT_GE(items.size(), 4u);
    ASSERT_EQ(items[items.size() - 4].title, "Sound");
    for (std::size_t index = items.size() - 1; index > items.size() - 4; --index) right -= items[index].width;
    const double sound = right - items[items.size() - 4].width / 2;
    test::ToolProcess drag("vell-sim",
                           {"drag-pointer", std::to_string(static_cast<int>(sound)),
                            std::to_string(static_cast<int>(hidden.y)), std::to_string(static_cast<int>(sound - 86)),
                            std::to_string(static_cast<int>(shown[0].y)), "--steps", "30"},
                           {{"VELL_SIM_SOCKET", simulator.socket().string()}});
    ASSERT_EQ(drag.wait(), 0);
    ASSERT_TRUE(waitFor([&] {
        const std::optional<LayoutItem> moved = item("Sound");
        return moved && moved->onScreen;
    })) << simulator.run({"layout"}).out;
    BarRow after;
    EXPECT_TRUE(waitFor([&] {
        const std::vector<BarRow> now = bars(look(), frame);
        if (now.size() != 2) return false;
        after = now[1];
        return after.widestGap() <= hidden.widestGap() && after.rightMargin() >= 5;
    })) << "widest gap " << after.widestGap() << " (" << hidden.widestGap() << " before), the badge "
        << after.rightMargin() << " from the bar's end";
}

// The person ticks "Enable the always-hidden section" at the pane's end and scrolls back to the bars: the third
// bar is there, and the New Items badge, which new items now reach at the hidden section's left end, is in view.
TEST_F(VellLayoutBarsOnSimulatorTest, SwitchingOnTheAlwaysHiddenSectionShowsItsBarAtOnceAndTheBadgeInView) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    std::vector<BarRow> shown;
    ASSERT_TRUE(waitFor([&] { return (shown = bars(look(), frame)).size() == 2; })) << shown.size() << " bars";
    ASSERT_GE(shown[1].widestMark(), kBadgeWidth) << "the badge at the hidden bar's right end";

    std::optional<Point> toggle;
    ASSERT_TRUE(waitFor([&] {
        const std::optional<Point> before = toggle;
        EXPECT_TRUE(scrollPane(frame, 1, "-100"));
        toggle = test::findSwitch(look(), frame);
        return toggle && before && toggle->y == before->y;
    })) << "the switch, once the pane's end has come";
    ASSERT_TRUE(click(*toggle));
    ASSERT_TRUE(waitFor([&] {
        return defaults({"read", kDomain, "EnableAlwaysHiddenSection"}).out.starts_with("1");
    }));

    ASSERT_TRUE(scrollPane(frame, 10, "100"));
    EXPECT_TRUE(waitFor([&] {
        shown = bars(look(), frame);
        return shown.size() == 3 && shown[1].widestMark() >= kBadgeWidth;
    })) << shown.size() << " bars, the hidden one's widest mark "
        << (shown.size() > 1 ? shown[1].widestMark() : 0);
}

}  // namespace
}  // namespace vell
