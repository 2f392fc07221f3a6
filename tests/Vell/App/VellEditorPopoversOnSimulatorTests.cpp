#include "Platform/AppKit/Popover.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vell {
namespace {

using test::bytesOfShownData;
using test::grantScreenCapture;
using test::runDefaults;
using test::VellOnSimulatorTest;

constexpr char kEditorDomain[] = "com.dravik.Vell";
constexpr char kEditorAppearanceKey[] = "MenuBarAppearanceConfigurationV2";
// The middle of the wide display's menu bar, right of the front application's menus and left of every item.
constexpr double kEmptyMenuBarX = 1500;
constexpr double kMenuBarY = 12;

std::string point(double coordinate) { return std::to_string(static_cast<int>(std::lround(coordinate))); }

// The real Vell, trusted, with leave to capture the screen and the first launch behind it, so that it opens no
// window of its own: the person opens the editors from the menu of a right click in empty menu-bar space. What lies where in the
// menu and the editors is where a person sees it on the wide display.
class VellEditorPopoversOnSimulatorTest : public VellOnSimulatorTest {
protected:
    // The menu's rows stand 17 points apart below a margin; these are their middles.
    static constexpr double kAppearanceRowY = 9;
    static constexpr double kLayoutRowY = 26;
    // The middles of the layout editor's visible and hidden bars, below the popover's top, under its title and the
    // Layout pane's first section titles; the bars end 41 points left of its right edge.
    static constexpr double kVisibleBarY = 123;
    static constexpr double kHiddenBarY = 207;

    // `simulatorCommands`: what the person does on the Mac before Vell starts, as `vell-sim` arguments.
    explicit VellEditorPopoversOnSimulatorTest(std::string_view appearance = {}, const std::string& scenario = kWideDisplay,
                                               std::vector<std::vector<std::string>> simulatorCommands = {})
        : VellOnSimulatorTest([appearance = std::string(appearance),
                               simulatorCommands = std::move(simulatorCommands)](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kEditorDomain, "hasCompletedFirstLaunch", "-bool", "true"})
                            .status,
                        0);
              ASSERT_EQ(
                  runDefaults(configHome, {"write", kEditorDomain, "EnableSecondaryContextMenu", "-bool", "true"})
                      .status,
                  0);
              if (!appearance.empty()) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kEditorDomain, kEditorAppearanceKey, "-data",
                                                     test::defaultsData(appearance)})
                                .status,
                            0);
              }
              grantScreenCapture(configHome);
              std::vector<std::vector<std::string>> commands = simulatorCommands;
              for (const char* trusted : {kEditorDomain, "com.dravik.Vell.Pellis"}) {
                  commands.push_back({"grant", "accessibility", trusted});
              }
              for (const std::vector<std::string>& command : commands) {
                  ASSERT_EQ(test::runTool("vell-sim", command,
                                          {{"VELL_SIM_SOCKET", (configHome.parent_path() / "vell-sim.sock").string()}})
                                .status,
                            0);
              }
          },
          scenario) {}

    // Vell's windows on screen in `vell-sim windows`.
    std::vector<ListedWindow> vellWindows() {
        std::vector<ListedWindow> windows = parseWindows(simulator.run({"windows"}).out);
        std::erase_if(windows, [](const ListedWindow& window) {
            return window.bundleIdentifier != kEditorDomain || !window.onScreen;
        });
        return windows;
    }
    // Vell's window of that width above the normal windows, other than its bars and menus: an editor's popover,
    // answered with the frame of its content under its arrow.
    std::optional<ListedWindow> popover(double width) { return test::editorPopover(vellWindows(), width); }
    std::optional<ListedWindow> menu() {
        for (const ListedWindow& window : vellWindows()) {
            if (window.level == 101 && window.frame.height() > 24) return window;
        }
        return std::nullopt;
    }
    void click(double x, double y) { ASSERT_EQ(simulator.run({"click", point(x), point(y)}).status, 0); }
    // The person right-clicks empty menu-bar space at `x` and picks the row that far down the menu.
    void chooseFromMenu(double rowY, double x = kEmptyMenuBarX) {
        ASSERT_EQ(simulator.run({"click", point(x), point(kMenuBarY), "--button", "right"}).status, 0);
        std::optional<ListedWindow> shown;
        ASSERT_TRUE(waitFor([&] { return (shown = menu()).has_value(); })) << simulator.run({"windows"}).out;
        click(shown->frame.minX() + 60, shown->frame.minY() + rowY);
    }
    // The popover of that width once it stands at that height; none when it never does.
    std::optional<ListedWindow> waitForPopover(double width, double height) {
        std::optional<ListedWindow> shown;
        if (!waitFor([&] { return (shown = popover(width)) && shown->frame.height() == height; })) return std::nullopt;
        return shown;
    }
    // On the display of that width and menu-bar height.
    void expectBelowTheMenuBarAtTheTopCentre(const Rect& frame, double displayWidth = 2560, double menuBarHeight = 24) {
        EXPECT_NEAR(frame.midX(), displayWidth / 2, 1) << "centred on the display";
        EXPECT_NEAR(frame.minY(), menuBarHeight + Popover::kArrowHeight, 1) << "its arrow's tip just below the menu bar";
    }
    MenuBarAppearanceConfigurationV2 storedAppearance() {
        return decodeMenuBarAppearanceConfigurationData(
            bytesOfShownData(defaults({"read", kEditorDomain, kEditorAppearanceKey}).out));
    }
    // The whole screen as a person looking at it sees it, at scale 2.
    ImageRef look() {
        return simulator.wholeDisplay();
    }

};

// A full shape on a static appearance with its default tint.
class VellAppearanceEditorOnSimulatorTest : public VellEditorPopoversOnSimulatorTest {
protected:
    VellAppearanceEditorOnSimulatorTest() : VellEditorPopoversOnSimulatorTest(R"({"shapeKind":1,"isDynamic":false})") {}
};

TEST_F(VellAppearanceEditorOnSimulatorTest, ItsPopoverOpensFromTheMenuTakesItsNewSizeAtOnceAndDoneClosesIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    chooseFromMenu(kAppearanceRowY);
    // 555, and 105 for the shape, 32, and 80 for the tint of the static shape.
    const auto shown = waitForPopover(525, 772);
    ASSERT_TRUE(shown) << simulator.run({"windows"}).out;
    expectBelowTheMenuBarAtTheTopCentre(shown->frame);

    // "Use dynamic appearance", the editor's first control.
    click(shown->frame.minX() + 15, shown->frame.minY() + 96);
    EXPECT_TRUE(waitFor([&] { return storedAppearance().isDynamic; }));
    // 755, and 105 for the shape, 32; no tint term once dynamic, and the light mode has no background.
    const auto dynamic = waitForPopover(525, 892);
    ASSERT_TRUE(dynamic) << simulator.run({"windows"}).out;
    expectBelowTheMenuBarAtTheTopCentre(dynamic->frame);

    // Done, at the leading edge of the editor's foot.
    click(dynamic->frame.minX() + 60, dynamic->frame.maxY() - 29);
    EXPECT_TRUE(waitFor([&] { return !popover(525); })) << simulator.run({"windows"}).out;
}

// The menu opens where the person right-clicked, so its first row lies over the bar, in empty menu-bar space: the
// click that chooses it is the menu's alone and shows no hidden item.
TEST_F(VellEditorPopoversOnSimulatorTest, ChoosingTheMenusRowOverTheBarOpensItsEditorAndShowsNoHiddenItem) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    chooseFromMenu(kAppearanceRowY);
    ASSERT_TRUE(waitFor([&] { return popover(525).has_value(); })) << simulator.run({"windows"}).out;
    EXPECT_GE(item("Vell.ControlItem.Hidden")->width, kHidingDividerWidth) << simulator.run({"layout"}).out;
}

// A click in empty menu-bar space while the menu is open dismisses the menu and does nothing else.
TEST_F(VellEditorPopoversOnSimulatorTest, AClickInEmptyMenuBarSpaceThatDismissesTheMenuShowsNoHiddenItem) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const auto openMenu = [&] {
        ASSERT_EQ(simulator.run({"click", point(kEmptyMenuBarX), point(kMenuBarY), "--button", "right"}).status, 0);
        ASSERT_TRUE(waitFor([&] { return menu().has_value(); })) << simulator.run({"windows"}).out;
    };
    openMenu();
    click(kEmptyMenuBarX - 500, kMenuBarY);
    ASSERT_TRUE(waitFor([&] { return !menu().has_value(); })) << simulator.run({"windows"}).out;
    // The menu opened again comes after whatever the dismissing click set going.
    openMenu();
    EXPECT_GE(item("Vell.ControlItem.Hidden")->width, kHidingDividerWidth) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"key", "53"}).status, 0);
}

// The person's drag of an item picture out of its bar lets go over the desktop.
TEST_F(VellEditorPopoversOnSimulatorTest, TheLayoutEditorOpensFromTheMenuAnItemDraggedOutComesBackAndReturnClosesIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    chooseFromMenu(kLayoutRowY);
    const auto shown = waitForPopover(680, 640);
    ASSERT_TRUE(shown) << simulator.run({"windows"}).out;
    expectBelowTheMenuBarAtTheTopCentre(shown->frame);

    const std::string before = simulator.run({"layout"}).out;
    const std::size_t windowsBefore = vellWindows().size();
    // Docker's picture in the hidden section's bar, the second bar.
    test::ToolProcess drag("vell-sim",
                           {"drag-pointer", point(shown->frame.minX() + 142), point(shown->frame.minY() + kHiddenBarY),
                            "1500", "900", "--steps", "30"},
                           {{"VELL_SIM_SOCKET", simulator.socket().string()}});
    EXPECT_TRUE(waitFor([&] { return vellWindows().size() > windowsBefore; }))
        << "the item's picture goes with the pointer\n"
        << simulator.run({"windows"}).out;
    ASSERT_EQ(drag.wait(), 0);
    EXPECT_TRUE(waitFor([&] { return vellWindows().size() == windowsBefore; })) << simulator.run({"windows"}).out;
    EXPECT_EQ(simulator.run({"layout"}).out, before) << "nothing moved";
    ASSERT_TRUE(popover(680)) << "a release outside is no click outside";

    ASSERT_EQ(simulator.run({"key", "36"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return !popover(680); })) << simulator.run({"windows"}).out;
}

// The 14-inch MacBook, where Vell's visible bar in the editor stands for the menu bar right of the notch.
class VellLayoutEditorBesideTheNotchOnSimulatorTest : public VellEditorPopoversOnSimulatorTest {
protected:
    static constexpr double kMacBookWidth = 1512;
    static constexpr double kMacBookMenuBarHeight = 37;
    // Right of the notch, between it and the items Vell leaves in view.
    static constexpr double kRightOfTheNotchX = 1000;

    VellLayoutEditorBesideTheNotchOnSimulatorTest() : VellEditorPopoversOnSimulatorTest({}, "macbook-pro-14.json") {}
    // How often the colour changes along the row at `y`, from `fromX` to `toX`, as a person looking at the whole
    // screen (scale 2) sees it: a plain stretch changes not at all, stripes at every one of their edges.
    int colourChangesAlong(double y, double fromX, double toX) {
        const ImageRef screen = look();
        const auto brightness = [&](double x) {
            const Pixel pixel = screen->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
            return pixel.red + pixel.green + pixel.blue;
        };
        int changes = 0;
        bool bright = brightness(fromX) > brightness(fromX + 1);
        for (double x = fromX + 0.5; x < toX; x += 0.5) {
            const double step = brightness(x) - brightness(x - 0.5);
            if (std::abs(step) < 12) continue;
            if ((step > 0) != bright) ++changes;
            bright = step > 0;
        }
        return changes;
    }
};

// The visible bar is as wide as the menu bar right of the notch's left edge, so the marker stands at its far left:
// the person scrolls the bar there to see it.
TEST_F(VellLayoutEditorBesideTheNotchOnSimulatorTest, TheVisibleBarShowsTheNotchMarkerAtItsLeftEnd) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    chooseFromMenu(kLayoutRowY, kRightOfTheNotchX);
    const auto shown = waitForPopover(680, 640);
    ASSERT_TRUE(shown) << simulator.run({"windows"}).out;
    expectBelowTheMenuBarAtTheTopCentre(shown->frame, kMacBookWidth, kMacBookMenuBarHeight);

    // A row through the upper half of the visible bar's left part, above the marker's label.
    const double rowY = shown->frame.minY() + kVisibleBarY - 10;
    const double fromX = shown->frame.minX() + 50;
    const double toX = shown->frame.minX() + 210;
    EXPECT_EQ(colourChangesAlong(rowY, fromX, toX), 0) << "the bar's plain left part, the marker out of view";

    ASSERT_EQ(simulator.run({"move", point(shown->frame.minX() + 300), point(shown->frame.minY() + kVisibleBarY)}).status,
              0);
    ASSERT_EQ(simulator.run({"scroll", "40", "0"}).status, 0);
    int stripeEdges = 0;
    EXPECT_TRUE(waitFor([&] { return (stripeEdges = colourChangesAlong(rowY, fromX, toX)) >= 16; }))
        << "the marker's stripes, every 8 points: " << stripeEdges << " edges";
}

// Tool, running without items, has one standing at the right end of the visible section when Vell starts.
class VellLayoutEditorDropOnSimulatorTest : public VellEditorPopoversOnSimulatorTest {
protected:
    VellLayoutEditorDropOnSimulatorTest()
        : VellEditorPopoversOnSimulatorTest({}, kWideDisplay,
                                            {{"add-item", "com.example.tool", "Sync", "--glyph", "SY",
                                              "--length", "32", "--position", "0"}}) {}
    // An alert of Vell's in front of the editor (Vell's windows are listed front to back), at its level or above,
    // that takes the person's keys.
    bool alertInFrontOf(const ListedWindow& editor) {
        const std::vector<ListedWindow> windows = vellWindows();
        const auto at = std::ranges::find(windows, editor.number, &ListedWindow::number);
        return std::any_of(windows.begin(), at, [&](const ListedWindow& window) {
            return window.isKey && window.level >= editor.level && window.frame.width() != editor.frame.width();
        });
    }
    // Whether the visible bar shows Vell's blue icon at `x`, a little above or below the bar's middle: the bar has
    // drawn its items' pictures, whose widths place the icon there. Until then it stands elsewhere among
    // placeholders.
    bool showsVellsIconAt(double x, const Rect& editor) {
        const test::Screenshot screen(look());
        for (double y = editor.minY() + kVisibleBarY - 6; y <= editor.minY() + kVisibleBarY + 6; y += 0.5) {
            const auto [red, green, blue] = screen.at({x, y});
            if (blue > 170 && red < 90 && green < 130) return true;
        }
        return false;
    }
    // Whether the editor holds still, as a person waits for its bars to settle before dragging in them: two looks in
    // a row alike over its frame.
    bool holdsStill(const Rect& editor) {
        const test::Screenshot one(look());
        return !test::Screenshot(look()).differsWithin(one, editor);
    }
};

// The editor shows the Layout pane below its bars, and a drag in it moves the real item at once, or says why it
// could not: 1Password puts its item back after every drop, which the move-failure alert tells until the person
// answers it, Command-W closing neither it nor the editor, and then
// Dropbox's picture dragged into the visible bar takes Dropbox there, the editor open all along.
TEST_F(VellLayoutEditorDropOnSimulatorTest, TheEditorShowsTheLayoutPaneAndADragInItMovesTheItemOrSaysWhyNot) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"owner", "com.1password.1password", "refuses-drop"}).status, 0);
    chooseFromMenu(kLayoutRowY);
    std::optional<ListedWindow> shown = waitForPopover(680, 640);
    ASSERT_TRUE(shown) << simulator.run({"windows"}).out;
    // Down a line near the left edge, from below the bars to above Done: the pane's instructions and its
    // sections, where no pane would leave the popover's plain background.
    const auto changesBelowTheBars = [&] {
        const ImageRef screen = look();
        const double x = shown->frame.minX() + 60;
        int changes = 0;
        for (double y = shown->frame.minY() + kHiddenBarY + 40; y < shown->frame.maxY() - 60; y += 0.5) {
            const Pixel above = screen->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2) - 1);
            const Pixel here = screen->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
            changes += std::abs(here.red - above.red) + std::abs(here.green - above.green) > 6;
        }
        return changes;
    };
    int changes = 0;
    EXPECT_TRUE(waitFor([&] { return (changes = changesBelowTheBars()) >= 6; }))
        << "the Layout pane under the bars: " << changes << " changes of colour";

    // From the hidden bar (1Password's picture 174 points from the popover's left edge, Dropbox's 206) into the
    // visible bar's empty left part.
    const auto dragIntoTheVisibleBar = [&](double fromX) {
        test::ToolProcess drag("vell-sim", {"drag-pointer", point(shown->frame.minX() + fromX),
                                            point(shown->frame.minY() + kHiddenBarY), point(shown->frame.minX() + 300),
                                            point(shown->frame.minY() + kVisibleBarY), "--steps", "20"},
                               {{"VELL_SIM_SOCKET", simulator.socket().string()}});
        ASSERT_EQ(drag.wait(), 0);
    };
    const auto onScreen = [&](const std::string& title) {
        const std::optional<LayoutItem> found = item(title);
        return found && found->onScreen;
    };
    dragIntoTheVisibleBar(174);
    // The alert comes to the front and takes the person's keys.
    EXPECT_TRUE(waitFor([&] { return alertInFrontOf(*shown); })) << "the move-failure alert\n"
        << simulator.run({"windows"}).out;
    EXPECT_FALSE(onScreen("1Password"));
    // An alert has no close button, so Command-W leaves it to be answered, as on a Mac, and the editor under it too:
    // Return, which closes the editor, reaches the alert after it.
    ASSERT_EQ(simulator.run({"key", "13", "--modifiers", "cmd"}).status, 0);
    ASSERT_EQ(simulator.run({"key", "36"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return !alertInFrontOf(*shown); })) << "the alert answered\n"
                                                                  << simulator.run({"windows"}).out;

    // The Command-drags Vell posted to move the item are no press of the person's: the editor stays open through
    // the moves it asked for.
    ASSERT_TRUE(popover(680)) << "open after the failed move\n" << simulator.run({"windows"}).out;
    dragIntoTheVisibleBar(206);
    EXPECT_TRUE(waitFor([&] { return onScreen("Dropbox"); })) << simulator.run({"layout"}).out;
    EXPECT_TRUE(popover(680)) << "open after the move\n" << simulator.run({"windows"}).out;
}

// Vell's own icon dragged into the hidden bar brings the alert that says it stays, and nothing moves; once the
// person has answered it, Sync's picture dragged from the visible bar into the hidden bar between Focus and
// Bluetooth (Control Center's sixth and fifth items from the bar's right end) takes the real item there.
TEST_F(VellLayoutEditorDropOnSimulatorTest, VellsIconStaysAndAnItemDroppedInTheHiddenBarGoesThere) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    chooseFromMenu(kLayoutRowY);
    const auto shown = waitForPopover(680, 640);
    ASSERT_TRUE(shown) << simulator.run({"windows"}).out;
    const double left = shown->frame.minX();
    const double top = shown->frame.minY();
    // From the visible bar (Vell's icon 442 points from the popover's left edge, Sync's 479) into the hidden one
    // below it (the gap between Focus and Bluetooth 365 points from the left, Fantastical's picture 280).
    const auto dragPointer = [&](double fromX, double toX) {
        test::ToolProcess drag("vell-sim", {"drag-pointer", point(left + fromX), point(top + kVisibleBarY),
                                            point(left + toX), point(top + kHiddenBarY), "--steps", "30"},
                               {{"VELL_SIM_SOCKET", simulator.socket().string()}});
        ASSERT_EQ(drag.wait(), 0);
    };
    const auto neighbours = [&](const std::string& title) {
        const std::vector<LayoutItem> items = layout();
        const auto at = std::ranges::find(items, title, &LayoutItem::title);
        if (at == items.begin() || at == items.end() || at + 1 == items.end()) return std::pair<std::string, std::string>();
        return std::pair((at - 1)->title, (at + 1)->title);
    };

    // The person drags Vell's icon once they see it: a drag begun while the bar still lays out its pictures presses
    // on the bar's empty part.
    ASSERT_TRUE(waitFor([&] { return showsVellsIconAt(left + 442, shown->frame); })) << "Vell's icon";
    const std::string before = simulator.run({"layout"}).out;
    const std::size_t windowsBefore = vellWindows().size();
    dragPointer(442, 280);
    // The person answers the alert once it has come in front of the editor (Vell's windows are listed front to back)
    // and takes their keys.
    EXPECT_TRUE(waitFor([&] { return vellWindows().size() > windowsBefore && alertInFrontOf(*shown); }))
        << "the alert in front of the editor\n"
        << simulator.run({"windows"}).out;
    EXPECT_EQ(simulator.run({"layout"}).out, before) << "nothing moved";
    ASSERT_EQ(simulator.run({"key", "36"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return vellWindows().size() == windowsBefore; })) << simulator.run({"windows"}).out;

    // The bars put back after the alert before the person drags again.
    ASSERT_TRUE(waitFor([&] { return holdsStill(shown->frame); })) << "the editor holds still";
    dragPointer(479, 365);
    EXPECT_TRUE(waitFor([&] { return neighbours("Sync") == std::pair<std::string, std::string>("FocusModes", "Bluetooth"); }))
        << simulator.run({"layout"}).out;
}

}  // namespace
}  // namespace vell
