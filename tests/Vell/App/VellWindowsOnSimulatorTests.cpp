#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// The real Vell's windows on `vell-sim serve` as a person meets them: each drawn whole and opaque where it has content
// (a material blurring and tinting what lies behind it), with its edge and shadow, its title bar's buttons and the
// application's keys working, and in the colours of the system's appearance.

namespace vell {
namespace {

using test::ListedWindow;
using test::luminance;
using test::parseWindows;
using test::runDefaults;
using test::Screenshot;
using test::VellOnSimulatorTest;
using test::VellSettingsOnSimulatorTest;

constexpr char kBlack[] = "#000000";
constexpr char kWhite[] = "#FFFFFF";

// The settings window on the wide display (scale 2), its sheets yet to be answered.
class VellSettingsWindowOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    using VellSettingsOnSimulatorTest::VellSettingsOnSimulatorTest;

    std::optional<ListedWindow> shownSettingsWindow() {
        const auto window = settingsWindow();
        return window && window->onScreen ? window : std::nullopt;
    }
    bool waitUntilClosed() { return waitFor([&] { return !shownSettingsWindow(); }); }
    std::optional<Rect> reopen() {
        EXPECT_EQ(simulator.run({"open", kDomain}).status, 0);
        if (!waitFor([&] { return test::settingsWindowIsKey(simulator.run({"windows"}).out); })) return std::nullopt;
        return test::settingsWindowFrame(simulator.run({"windows"}).out);
    }
    // The title bar's buttons, in the window's top-left corner, 20 points apart.
    static Point titleBarButton(const Rect& frame, int index) {
        return {frame.minX() + 26 + 20 * index, frame.minY() + test::kSettingsTitleBarHeight / 2};
    }
    static Point closeButton(const Rect& frame) { return titleBarButton(frame, 0); }
    static Point minimizeButton(const Rect& frame) { return titleBarButton(frame, 1); }
    static Point zoomButton(const Rect& frame) { return titleBarButton(frame, 2); }
};

// The sheets that follow the first opening stand on the settings window below its title bar, and the window stays drawn
// around them, opaque over its frame whatever lies behind: the consent sheet, then, answered with Return, the
// onboarding tour.
TEST_F(VellSettingsWindowOnSimulatorTest, TheConsentAndOnboardingSheetsStandOnTheWindowWhichStaysOpaqueAroundThem) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    ASSERT_TRUE(waitFor([&] { return test::sheetPanel(look(), *frame, 380).has_value(); })) << "the consent sheet";
    EXPECT_FALSE(seenThrough(*frame));

    ASSERT_TRUE(key("36"));
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "hasSeenUpdateConsent"}).out == "1\n"; }));
    std::optional<Rect> tour;
    ASSERT_TRUE(waitFor([&] { return (tour = test::sheetPanel(look(), *frame, 608)).has_value(); }))
        << "the onboarding tour";
    EXPECT_EQ(tour->height(), 480) << "the tour whole";
    EXPECT_FALSE(seenThrough(*frame, tour)) << "its slides move, the window around it does not";
}

// The settings window, its sheets answered before; `more` writes more settings.
class VellSettingsWindowFrameOnSimulatorTest : public VellSettingsWindowOnSimulatorTest {
protected:
    explicit VellSettingsWindowFrameOnSimulatorTest(Preparation more = {})
        : VellSettingsWindowOnSimulatorTest([more](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              if (more) more(configHome);
          }) {}
};

// The title bar has the three buttons a Mac window has, in their colours, and each does what it does on a Mac:
// zoom toggles the window between its own frame and the display's visible frame, minimise hides it until it is
// opened again, close closes it; Command-W closes it too.
TEST_F(VellSettingsWindowFrameOnSimulatorTest, TheTitleBarsButtonsZoomMinimiseAndCloseTheWindowAndCommandWClosesIt) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    EXPECT_TRUE(lookUntil([&](const Screenshot& seen) { return test::showsWindowButtons(seen, closeButton(*frame), true); }));
    EXPECT_FALSE(seenThrough(*frame));

    ASSERT_TRUE(click(zoomButton(*frame)));
    const Rect visible = makeRect(0, 24, 2560, 1416);
    EXPECT_TRUE(waitFor([&] { return shownSettingsWindow() && shownSettingsWindow()->frame == visible; }))
        << simulator.run({"windows"}).out;
    ASSERT_TRUE(click(zoomButton(visible)));
    EXPECT_TRUE(waitFor([&] { return shownSettingsWindow() && shownSettingsWindow()->frame == *frame; }))
        << simulator.run({"windows"}).out;

    ASSERT_TRUE(click(minimizeButton(*frame)));
    EXPECT_TRUE(waitUntilClosed()) << "minimised";
    ASSERT_EQ(reopen(), frame);

    ASSERT_TRUE(click(closeButton(*frame)));
    EXPECT_TRUE(waitUntilClosed()) << "closed";
    ASSERT_EQ(reopen(), frame);

    ASSERT_TRUE(key("13", "cmd"));
    EXPECT_TRUE(waitUntilClosed()) << "closed by Command-W";
    EXPECT_TRUE(reopen()) << "and opened again";
}

TEST_F(VellSettingsWindowFrameOnSimulatorTest, CommandQQuitsVellFromItsSettingsWindow) {
    ASSERT_TRUE(openSettings()) << simulator.run({"windows"}).out;
    ASSERT_TRUE(key("12", "cmd"));
    EXPECT_TRUE(waitFor([&] { return vell.poll().has_value(); })) << "Vell quit";
}

// In the dark appearance the settings window is dark, with light texts, and it follows a switch of the appearance
// while it is open.
TEST_F(VellSettingsWindowFrameOnSimulatorTest, TheSettingsWindowFollowsTheAppearanceWhileItIsOpen) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    const Point background{frame->maxX() - 40, frame->maxY() - 4};
    // Over the General pane's first rows, right of the sidebar: its switches' labels.
    const auto lightestOfTheDetail = [&](const Screenshot& screen) {
        double lightest = 0;
        for (double y = frame->minY() + 80; y < frame->minY() + 130; y += 0.5) {
            for (double x = frame->minX() + 230; x < frame->minX() + 600; x += 0.5) {
                lightest = std::max(lightest, luminance(screen.at({x, y})));
            }
        }
        return lightest;
    };
    ASSERT_TRUE(waitFor([&] { return luminance(look().at(background)) > 0.7; })) << "light at first";

    ASSERT_EQ(simulator.run({"appearance", "dark"}).status, 0);
    const std::optional<Screenshot> dark =
        lookUntil([&](const Screenshot& seen) { return luminance(seen.at(background)) < 0.05; });
    ASSERT_TRUE(dark) << "dark";
    EXPECT_LT(luminance(dark->at({frame->minX() + 100, frame->maxY() - 20})), 0.05) << "the sidebar too";
    EXPECT_GT(lightestOfTheDetail(*dark), 0.6) << "its texts light";
    EXPECT_FALSE(seenThrough(*frame));

    ASSERT_EQ(simulator.run({"appearance", "light"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return luminance(look().at(background)) > 0.7; })) << "light again";
}

// The search panel, opened by its hotkey (Control-Option-S) over the settings window: its glass blurs and tints what
// lies behind, so that the window's texts do not read through it; in the dark appearance it is dark, and the
// applications' icons on it keep their own light tiles.
class VellSearchPanelOnSimulatorTest : public VellSettingsWindowFrameOnSimulatorTest {
protected:
    VellSearchPanelOnSimulatorTest()
        : VellSettingsWindowFrameOnSimulatorTest([](const std::filesystem::path& configHome) {
              // [1, 3]: S with Control and Option.
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "Hotkeys", "-dict", "SearchMenuBarItems", "-data",
                                                 "5b312c335d"})
                            .status,
                        0);
          }) {}

    std::optional<Rect> openSearchPanel() {
        EXPECT_EQ(simulator.run({"key", "1", "--modifiers", "ctrl,opt"}).status, 0);
        std::optional<Rect> panel;
        waitFor([&] {
            for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
                if (window.bundleIdentifier == kDomain && window.level == 3 && window.hasImage &&
                    window.frame.width() > 100) {
                    panel = window.frame;
                }
            }
            return panel.has_value();
        });
        return panel;
    }
    // How much the glass varies over a patch of a row that shows nothing of its own, right of the rows' names.
    static double variationOfAnEmptyPatch(const Screenshot& screen, const Rect& panel) {
        double darkest = 1;
        double lightest = 0;
        for (double y = panel.minY() + 230; y < panel.minY() + 330; y += 0.5) {
            for (double x = panel.minX() + 260; x < panel.minX() + 440; x += 0.5) {
                const double shade = luminance(screen.at({x, y}));
                darkest = std::min(darkest, shade);
                lightest = std::max(lightest, shade);
            }
        }
        return lightest - darkest;
    }
};

TEST_F(VellSearchPanelOnSimulatorTest, ThePanelsGlassBlursWhatLiesBehindAndIsDarkWithLightIconsInTheDark) {
    ASSERT_TRUE(openSettings()) << simulator.run({"windows"}).out;
    const std::optional<Rect> panel = openSearchPanel();
    ASSERT_TRUE(panel) << simulator.run({"windows"}).out;
    const Point glass{panel->minX() + 300, panel->minY() + 280};
    const std::optional<Screenshot> light =
        lookUntil([&](const Screenshot& seen) { return luminance(seen.at(glass)) > 0.7; });
    ASSERT_TRUE(light);
    EXPECT_LT(variationOfAnEmptyPatch(*light, *panel), 0.05) << "the settings' texts behind, blurred away";

    ASSERT_EQ(simulator.run({"appearance", "dark"}).status, 0);
    const std::optional<Screenshot> dark =
        lookUntil([&](const Screenshot& seen) { return luminance(seen.at(glass)) < 0.05; });
    ASSERT_TRUE(dark);
    double lightestIcon = 0;
    for (double y = panel->minY() + 140; y < panel->minY() + 330; y += 0.5) {
        for (double x = panel->minX() + 8; x < panel->minX() + 48; x += 0.5) {
            lightestIcon = std::max(lightestIcon, luminance(dark->at({x, y})));
        }
    }
    EXPECT_GT(lightestIcon, 0.8) << "the icons' tiles";
}

// On a first launch the onboarding stands in the permissions window, Vell's only window and the key one: Command-comma
// opens the settings from it, as the application's menu does.
TEST_F(VellOnSimulatorTest, CommandCommaOpensTheSettingsFromThePermissionsWindow) {
    ASSERT_TRUE(waitFor([&] {
        for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.title == "Permissions" && window.isKey) return true;
        }
        return false;
    })) << simulator.run({"windows"}).out;
    ASSERT_EQ(simulator.run({"key", "43", "--modifiers", "cmd"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return test::settingsWindowFrame(simulator.run({"windows"}).out).has_value(); }))
        << simulator.run({"windows"}).out;
}

// The permissions window on a later launch without the accessibility permission: a material with an edge and a
// shadow, through which the desktop shows blurred and tinted, its header's texts keeping a contrast of at least 4.5:1
// whether the desktop behind is black or white, in the light and the dark appearance.
class VellPermissionsWindowOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellPermissionsWindowOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(test::runTool("vell-sim", {"revoke", "accessibility", kDomain},
                                      {{"VELL_SIM_SOCKET", (configHome.parent_path() / "vell-sim.sock").string()}})
                            .status,
                        0);
          }) {}

    std::optional<Rect> permissionsWindow() {
        for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.title == "Permissions" && window.hasImage) {
                return window.frame;
            }
        }
        return std::nullopt;
    }
};

TEST_F(VellPermissionsWindowOnSimulatorTest, TheWindowIsAnEdgedShadowedMaterialWhoseTextsKeepTheirContrast) {
    std::optional<Rect> frame;
    ASSERT_TRUE(waitFor([&] { return (frame = permissionsWindow()).has_value(); })) << simulator.run({"windows"}).out;
    // Nothing but the desktop behind the window.
    ASSERT_EQ(simulator.run({"quit", "com.apple.finder"}).status, 0);
    ASSERT_NO_FATAL_FAILURE(expectTextsKeepTheirContrast(
        {frame->minX() + 10, frame->maxY() - 10}, [&](const Screenshot& screen) { return permissionTexts(screen, *frame); }));
    const Screenshot overWhite = look();
    const auto leftOf = [&](double distance) { return luminance(overWhite.at({frame->minX() - distance, frame->midY()})); };
    EXPECT_LT(leftOf(0.5), 0.7) << "the edge";
    EXPECT_LT(leftOf(6), leftOf(40)) << "the shadow, fading out";
    const Point corner{frame->minX() + 10, frame->maxY() - 10};
    ASSERT_TRUE(setWallpaper(kBlack));
    EXPECT_NE(look().at(corner), overWhite.at(corner)) << "what lies behind shows through the material";
}

}  // namespace
}  // namespace vell
