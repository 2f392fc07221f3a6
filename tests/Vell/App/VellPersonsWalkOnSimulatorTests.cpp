#include "Platform/Bundle/Bundle.h"
#include "Platform/Coding/Json.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/ZelBar/Views/ZelBarContentModel.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/SimulatedKeys.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A person's first meeting with Vell, on the wide display and on the notched MacBook: the first launch through its
// tour and the permissions step, the settings window with its sheets and each of its panes' main controls, the
// search panel, the Zel bar, the editors from the menu-bar's context menu, simple mode and back, in the light and
// the dark appearance. Vell is driven only by the person's clicks, keys and typing; after each step it still runs,
// the windows it opened are whole and close with Command-W, and what the step changed is stored. Each part of the
// walk starts from the state it needs, so the parts run side by side.

namespace vell {
namespace {

using test::kDown;
using test::kEscape;
using test::kReturn;
using test::kSpace;
using test::kTab;
using test::kW;
using test::ListedWindow;
using test::parseWindows;
using test::runDefaults;
using test::Screenshot;

std::string coordinate(double value) { return std::to_string(static_cast<int>(std::lround(value))); }

// The Mac the person meets Vell on: its scenario, and a point of its menu bar right of the front application's menus
// and left of every item.
struct WalkedMac {
    const char* scenario;
    Point emptyMenuBar;
};
constexpr WalkedMac kWideDisplayMac{"wide-display.json", {1500, 12}};
// Right of the notch, between it and the items Vell leaves in view.
constexpr WalkedMac kNotchedMacBook{"macbook-pro-14.json", {1000, 12}};

// The settings window's pane list as a person reads it, top to bottom.
constexpr const char* kPaneList[] = {"General",  "Displays",   "Menu Bar Layout", "Menu Bar Appearance",
                                     "Hotkeys",  "Profiles",   "Advanced",        "Automation",
                                     "Triggers", "Tools",      "Developer",       "About"};

// How far the person has come with Vell before the part of the walk begins.
enum class Start {
    // Vell started for the first time, not yet trusted.
    firstLaunch,
    // Vell set up on an earlier launch, trusted and allowed to capture the screen, its sheets answered.
    setUpBefore,
};

// Vell on a Mac whose person has chosen the hotkeys of the search panel (Control-Option-S) and the Zel bar
// (Control-Option-Z) and the context menu of empty menu-bar space.
class VellPersonsWalkOnSimulatorTest : public test::VellSeenOnSimulatorTest {
protected:
    explicit VellPersonsWalkOnSimulatorTest(Start start = Start::setUpBefore, const WalkedMac& mac = kWideDisplayMac)
        : VellSeenOnSimulatorTest([start](const std::filesystem::path& configHome) { prepare(configHome, start); }, {},
                                  mac.scenario),
          mac_(mac) {}

    static void prepare(const std::filesystem::path& configHome, Start start) {
        // Each the JSON [key code, modifiers] as data: S (1) and Z (6) with Control and Option (1 + 2).
        ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "Hotkeys", "-dict", "SearchMenuBarItems", "-data",
                                           "5b312c335d", "EnableZelBar", "-data", "5b362c335d"})
                      .status,
                  0);
        ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "EnableSecondaryContextMenu", "-bool", "true"}).status, 0);
        if (start == Start::firstLaunch) {
            ASSERT_EQ(test::runTool("vell-sim", {"revoke", "accessibility", kDomain},
                                    {{"VELL_SIM_SOCKET", (configHome.parent_path() / "vell-sim.sock").string()}})
                          .status,
                      0);
            return;
        }
        for (const char* trusted : {kDomain, "com.dravik.Vell.Pellis"}) {
            ASSERT_EQ(test::runTool("vell-sim", {"grant", "accessibility", trusted},
                                    {{"VELL_SIM_SOCKET", (configHome.parent_path() / "vell-sim.sock").string()}})
                          .status,
                      0);
        }
        for (const char* done : {"hasCompletedFirstLaunch", "hasSeenUpdateConsent", "hasSeenOnboarding"}) {
            ASSERT_EQ(runDefaults(configHome, {"write", kDomain, done, "-bool", "true"}).status, 0);
        }
        test::grantScreenCapture(configHome);
    }

    std::vector<ListedWindow> vellWindows() {
        std::vector<ListedWindow> windows = parseWindows(simulator.run({"windows"}).out);
        std::erase_if(windows, [](const ListedWindow& window) {
            return window.bundleIdentifier != kDomain || !window.onScreen || !window.hasImage;
        });
        return windows;
    }
    std::optional<ListedWindow> vellWindow(const std::function<bool(const ListedWindow&)>& matches) {
        for (const ListedWindow& window : vellWindows()) {
            if (matches(window)) return window;
        }
        return std::nullopt;
    }
    std::optional<ListedWindow> titled(const std::string& title) {
        return vellWindow([&](const ListedWindow& window) { return window.title == title; });
    }
    std::optional<ListedWindow> searchPanel() {
        return vellWindow([](const ListedWindow& window) {
            return window.title.empty() && window.level == windowLevels::floating && window.frame.width() > 100 &&
                   window.frame.width() != 525 && window.frame.width() != 680;
        });
    }
    std::optional<ListedWindow> zelBar() { return titled("Vell Bar"); }
    std::optional<ListedWindow> popover(double width) { return test::editorPopover(vellWindows(), width); }
    std::string stored(const std::string& key) { return defaults({"read", kDomain, key}).out; }
    bool storedAs(const std::string& key, const std::string& shown) { return stored(key) == shown + "\n"; }
    nlohmann::json storedJSON(const std::string& key) {
        return nlohmann::json::parse(test::bytesOfDefaultsData(stored(key)), nullptr, false);
    }
    bool isAlive() { return !vell.poll().has_value(); }
    bool clickAt(Point at, const std::string& button = "left") {
        return simulator.run({"click", coordinate(at.x), coordinate(at.y), "--button", button}).status == 0;
    }
    // The popovers' and the Zel bar's corners are rounded within this.
    static constexpr double kRoundedCorner = 16;
    // Alive, the window showing and opaque over its frame. One with corners rounded to `cornerRadius` is so within
    // them and inside its rim, a point wide, where its drawn edge blends with what lies behind it.
    void expectOpaque(const std::string& what, const Rect& frame, double cornerRadius = 0) {
        EXPECT_TRUE(isAlive());
        const double rim = cornerRadius > 0 ? 1 : 0;
        const Rect inside = makeRect(frame.minX() + rim, frame.minY() + rim, frame.width() - 2 * rim,
                                     frame.height() - 2 * rim);
        const std::optional<Point> through = seenThrough(inside, std::nullopt, cornerRadius);
        EXPECT_FALSE(through) << "the desktop shows through " << what << " at " << through->x << ", " << through->y;
    }
    // Command-W closes the key window, the one titled so.
    void closeWithCommandW(const std::string& title) {
        ASSERT_TRUE(waitFor([&] {
            const auto window = titled(title);
            return window && window->isKey;
        })) << title << " key, in\n" << simulator.run({"windows"}).out;
        ASSERT_TRUE(key(kW, "cmd"));
        EXPECT_TRUE(waitFor([&] { return !titled(title); })) << simulator.run({"windows"}).out;
        ASSERT_TRUE(isAlive());
    }

    // --- The first launch ---

    // The tour in the permissions window: Return leads on through its slides, whose demonstrations move, to the
    // permissions step, which holds still; the person grants what it asks in the system's settings and continues,
    // which closes the window once the step has seen the grants, and Vell sets itself up.
    void passTheFirstLaunch() {
        std::optional<ListedWindow> permissions;
        ASSERT_TRUE(waitFor([&] { return (permissions = titled("Permissions")) && permissions->isKey; }))
            << simulator.run({"windows"}).out;
        const Rect frame = permissions->frame;
        const Screenshot welcome = look();
        ASSERT_TRUE(waitFor([&] {
            EXPECT_TRUE(key(kReturn));
            const Screenshot first = look();
            const Screenshot second = look();
            return first.differsWithin(welcome, frame) && !first.differsWithin(second, frame);
        })) << "the permissions step";
        ASSERT_TRUE(isAlive());
        for (const char* trusted : {kDomain, "com.dravik.Vell.Pellis"}) {
            ASSERT_EQ(simulator.run({"grant", "accessibility", trusted}).status, 0);
        }
        ASSERT_EQ(simulator.run({"grant", "screen-capture", kDomain}).status, 0);
        // The continue button spans the bottom row; a click before the step has seen the grants does nothing, and
        // the person clicks again.
        ASSERT_TRUE(waitFor([&] {
            EXPECT_TRUE(clickAt({frame.minX() + 60, frame.maxY() - 42}));
            return !titled("Permissions");
        })) << simulator.run({"windows"}).out;
        EXPECT_TRUE(waitFor([&] { return storedAs("hasCompletedFirstLaunch", "1"); }));
        ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
        ASSERT_TRUE(isAlive());
    }

    // --- The settings window ---

    // Opened by the person from the Finder or the Dock once Vell is set up; answers its frame once it is the key
    // window.
    std::optional<Rect> openTheSettings() {
        if (!waitUntilReadyAndHidden()) return std::nullopt;
        EXPECT_EQ(simulator.run({"open", kDomain}).status, 0);
        std::optional<ListedWindow> window;
        if (!waitFor([&] { return (window = titled("Vell")) && window->isKey; })) return std::nullopt;
        return window->frame;
    }
    // Alive, with the settings window showing and opaque over its frame.
    void expectWhole(const Rect& frame) {
        EXPECT_TRUE(titled("Vell")) << simulator.run({"windows"}).out;
        expectOpaque("the settings window", frame);
    }
    // The first opening's consent sheet, answered with Return, turns the updater's automatic checks on.
    void answerTheUpdateConsent(const Rect& frame) {
        std::optional<Rect> sheet;
        ASSERT_TRUE(waitFor([&] { return (sheet = test::sheetPanel(look(), frame, 380)).has_value(); }))
            << "the consent sheet";
        expectWhole(frame);
        ASSERT_TRUE(key(kReturn));
        EXPECT_TRUE(waitFor([&] { return storedAs("hasSeenUpdateConsent", "1"); }));
        EXPECT_TRUE(waitFor([&] { return storedAs("SUEnableAutomaticChecks", "1"); }));
        EXPECT_TRUE(waitFor([&] { return !test::sheetPanel(look(), frame, 380); })) << "the sheet gone";
        ASSERT_TRUE(isAlive());
    }
    // The person picks the pane by the name they read in the pane list, whose rows stand 17 points apart in the
    // order of `kPaneList`, and the window remembers it; General, where the window opens, is picked already. A row
    // that opens another pane than the one read there fails the walk at once, naming both.
    void pick(const std::string& pane, const Rect& frame) {
        const auto* const read = std::ranges::find(kPaneList, pane);
        ASSERT_NE(read, std::end(kPaneList)) << pane << " is read nowhere in the pane list";
        const auto row = read - std::begin(kPaneList);
        if (row == 0) return;
        const std::string before = stored("LastSettingsPane");
        ASSERT_TRUE(clickAt({frame.minX() + 80, frame.minY() + 110 + 17 * static_cast<double>(row)}));
        ASSERT_TRUE(waitFor([&] { return stored("LastSettingsPane") != before; })) << pane << " picked";
        ASSERT_EQ(stored("LastSettingsPane"), pane + "\n") << "the row that reads " << pane << " opened another pane";
        ASSERT_TRUE(isAlive());
    }
    void clickTheFirstSwitch(const Rect& frame) {
        std::optional<Point> found;
        ASSERT_TRUE(waitFor([&] { return (found = test::findSwitch(stillLook(frame), frame)).has_value(); }))
            << "a switch";
        ASSERT_TRUE(clickAt(*found));
    }
    // The field of the JSON stored under the key comes to be true.
    void expectSwitchedOn(const std::string& key, const std::string& field) {
        EXPECT_TRUE(waitFor([&] {
            const nlohmann::json setting = storedJSON(key);
            return setting.is_object() && setting.value(field, false);
        })) << key << ": " << stored(key);
    }
    // The pane's first switch turns the setting of that key from its built-in value to the one shown.
    void switchTheFirstSetting(const Rect& frame, const std::string& key, const std::string& becomes) {
        ASSERT_FALSE(storedAs(key, becomes)) << key << " before";
        ASSERT_NO_FATAL_FAILURE(clickTheFirstSwitch(frame));
        EXPECT_TRUE(waitFor([&] { return storedAs(key, becomes); })) << key << ": " << stored(key);
    }

public:
    // Each pane's main control used as a person would, the settings window's frame given.

    // General: "Show on hover" ticked brings in its delay's slider, which the person drags; the Vell icon's menu picks
    // "Chevron"; the picks are stored.
    void useTheGeneralPane(const Rect& frame) {
        std::vector<Point> switches;
        // Launch at Login, Simple Mode, the descriptions, the Dock icon, the icon, click, hover.
        constexpr std::size_t kShowOnHover = 6;
        ASSERT_TRUE(waitFor([&] { return (switches = test::paneSwitches(stillLook(frame), frame)).size() > kShowOnHover; }))
            << switches.size() << " switches seen";
        ASSERT_TRUE(clickAt(switches[kShowOnHover]));
        EXPECT_TRUE(waitFor([&] { return storedAs("ShowOnHover", "1"); }));

        std::vector<Rect> bars;
        ASSERT_TRUE(waitFor([&] { return !(bars = test::findSliderBars(look(), frame, frame.minX() + 190)).empty(); }))
            << "the hover delay's slider";
        ASSERT_TRUE(dragAlong(bars.front(), 0.1, 0.78));
        EXPECT_TRUE(waitFor([&] { return std::abs(std::stod("0" + stored("ShowOnHoverDelay")) - 0.8) < 0.15; }))
            << stored("ShowOnHoverDelay");

        std::optional<Point> iconMenu;
        ASSERT_TRUE(waitFor([&] { return (iconMenu = test::firstFilledButton(look(), frame)).has_value(); }));
        ASSERT_TRUE(clickAt(*iconMenu));
        ASSERT_TRUE(waitFor([&] { return shownMenu().has_value(); })) << simulator.run({"windows"}).out;
        for (const char* code : {kDown, kDown, kReturn}) ASSERT_TRUE(key(code));
        EXPECT_TRUE(waitFor([&] {
            const nlohmann::json icon = storedJSON("ZelIcon");
            return icon.is_object() && icon.value("name", "") == "Chevron";
        })) << stored("ZelIcon");
        EXPECT_TRUE(waitFor([&] { return !shownMenu(); })) << "the menu closes with the choice";
    }
    // Displays: the global template's first switch, "Always show hidden items".
    void useTheDisplaysPane(const Rect& frame) {
        ASSERT_NO_FATAL_FAILURE(clickTheFirstSwitch(frame));
        expectSwitchedOn("GlobalDisplayConfiguration", "alwaysShowHiddenItems");
    }
    // Layout: "Add Spacer", the pane's first bordered button below the bars, puts a spacer of Vell's in the bar.
    void useTheLayoutPane(const Rect& frame) {
        const auto spacers = [&] {
            return std::ranges::count_if(layout(), [](const test::LayoutItem& shown) {
                return shown.owner == "Vell" && shown.title.starts_with("Vell.Spacer.");
            });
        };
        ASSERT_EQ(spacers(), 0);
        std::optional<Point> addSpacer;
        ASSERT_TRUE(waitFor([&] { return (addSpacer = test::firstBorderedButton(stillLook(frame), frame)).has_value(); }))
            << "\"Add Spacer\"";
        ASSERT_TRUE(clickAt(*addSpacer));
        EXPECT_TRUE(waitFor([&] { return spacers() == 1; })) << simulator.run({"layout"}).out;
        EXPECT_TRUE(waitFor([&] { return stored("MenuBarSpacers").find("7b22") != std::string::npos; }))
            << "the spacer stored: " << stored("MenuBarSpacers");
    }
    // Appearance: the editor's first switch, "Use dynamic appearance".
    void useTheAppearancePane(const Rect& frame) {
        ASSERT_NO_FATAL_FAILURE(clickTheFirstSwitch(frame));
        expectSwitchedOn("MenuBarAppearanceConfigurationV2", "isDynamic");
    }
    // Hotkeys: the last recorder, "Toggle zen mode", records Control-Option-Command-Z: [6, 11].
    void useTheHotkeysPane(const Rect& frame) {
        std::optional<Point> recorder;
        ASSERT_TRUE(waitFor([&] { return (recorder = test::lastRecorder(stillLook(frame), frame)).has_value(); }));
        const Screenshot::Colour idle = look().at(*recorder);
        ASSERT_TRUE(clickAt(*recorder));
        ASSERT_TRUE(waitFor([&] { return look().at(*recorder) != idle; })) << "the recorder shows it is recording";
        ASSERT_TRUE(key("6", "ctrl,opt,cmd"));
        EXPECT_TRUE(waitFor([&] {
            const std::string hotkeys = stored("Hotkeys");
            return hotkeys.find("ToggleZenMode") != std::string::npos && hotkeys.find("5b362c31 315d") != std::string::npos;
        })) << stored("Hotkeys");
    }
    // Profiles: the live settings saved under a typed name with "Save Current".
    void useTheProfilesPane(const Rect& frame) {
        std::optional<Point> field;
        ASSERT_TRUE(waitFor([&] { return (field = test::firstTextField(stillLook(frame), frame)).has_value(); }));
        ASSERT_TRUE(clickAt(*field));
        ASSERT_EQ(simulator.run({"type", "Walk"}).status, 0);
        ASSERT_TRUE(key(kTab));
        ASSERT_TRUE(key(kSpace));
        const std::filesystem::path manifest = home.path() / "data" / "Vell" / "Profiles" / "profiles.json";
        EXPECT_TRUE(waitFor([&] {
            return std::filesystem::exists(manifest) &&
                   test::readFile(manifest).find("\"Walk\"") != std::string::npos;
        })) << "the profile stored";
    }
    // Advanced: the search panel's first section, the visible items, left out of its results.
    void useTheAdvancedPane(const Rect& frame) { switchTheFirstSetting(frame, "SearchIncludeVisible", "0"); }
    // Automation: the settings URL scheme switched on.
    void useTheAutomationPane(const Rect& frame) { switchTheFirstSetting(frame, "SettingsURIEnabled", "1"); }
    // Triggers: "Add Trigger", the pane's only control while it has no trigger.
    void useTheTriggersPane(const Rect& frame) {
        std::optional<Point> add;
        ASSERT_TRUE(waitFor([&] { return (add = test::firstFilledButton(stillLook(frame), frame)).has_value(); }))
            << "\"Add Trigger\"";
        ASSERT_TRUE(clickAt(*add));
        EXPECT_TRUE(waitFor([&] {
            const nlohmann::json triggers = storedJSON("MenuBarItemTriggers");
            return triggers.is_array() && triggers.size() == 1;
        })) << stored("MenuBarItemTriggers");
    }
    // Tools: the diagnostics' switch, diagnostic logging.
    void useTheToolsPane(const Rect& frame) { switchTheFirstSetting(frame, "EnableDiagnosticLogging", "1"); }
    // Developer: the trigger sources' emergency shutoff shown in the menu.
    void useTheDeveloperPane(const Rect& frame) {
        switchTheFirstSetting(frame, "ShowTriggerFeatureFlagsAllOffMenuItem", "1");
    }
    // About: the person tabs from the pane list into the pane, to its first control, the copy button, and presses
    // it, once the pane shows; the version line is on the Mac's pasteboard.
    void useTheAboutPane(const Rect& frame) {
        stillLook(frame);
        const auto bundle = Bundle::at(test::fromBuildTree("Vell.app"));
        ASSERT_TRUE(bundle);
        const std::string line =
            "Version " + versionString(*bundle).value_or("?") + " (" + buildString(*bundle).value_or("?") + ")";
        ASSERT_EQ(simulator.run({"pasteboard"}).out, "");
        ASSERT_TRUE(key(kTab));
        ASSERT_TRUE(key(kSpace));
        EXPECT_TRUE(waitFor([&] { return simulator.run({"pasteboard"}).out == line; }))
            << simulator.run({"pasteboard"}).out;
    }

protected:
    // "Simple Mode" ticked leaves the window the Simple mode pane alone; unticked there, the pane list is back.
    void switchSimpleModeOnAndOff(const Rect& frame) {
        std::vector<Point> switches;
        constexpr std::size_t kSimpleMode = 1;
        // The switches are taken once two looks find them in the same places, as a person waits for the pane to
        // settle: a look while it still lays out can find another switch second.
        ASSERT_TRUE(waitFor([&] {
            const std::vector<Point> seen = test::paneSwitches(look(), frame);
            const bool settled = seen.size() > kSimpleMode && seen == switches;
            switches = seen;
            return settled;
        }));
        ASSERT_TRUE(clickAt(switches[kSimpleMode]));
        EXPECT_TRUE(waitFor([&] { return storedAs("SimpleMode", "1"); }));
        EXPECT_TRUE(waitFor([&] { return !isAlive() || !test::paneSwitches(look(), frame).empty(); }))
            << "the Simple mode pane, alone";
        ASSERT_TRUE(isAlive());
        expectWhole(frame);

        ASSERT_NO_FATAL_FAILURE(untickSimpleModeOfThePaneAlone(frame));
        EXPECT_TRUE(waitFor([&] { return storedAs("SimpleMode", "0"); }));
        EXPECT_TRUE(waitFor([&] { return !isAlive() || test::paneSwitches(look(), frame).size() > kSimpleMode; }))
            << "the General pane again";
        ASSERT_TRUE(isAlive());
    }

    // --- Beyond the settings window ---

    // The search panel by its hotkey: the person types and the panel stays up; Escape clears the query, a second
    // one closes the panel.
    void searchTheMenuBar() {
        ASSERT_TRUE(key("1", "ctrl,opt"));
        std::optional<ListedWindow> panel;
        ASSERT_TRUE(waitFor([&] { return (panel = searchPanel()) && panel->isKey; })) << simulator.run({"windows"}).out;
        ASSERT_EQ(simulator.run({"type", "Drop"}).status, 0);
        EXPECT_TRUE(isAlive());
        EXPECT_TRUE(searchPanel()) << "open while the person types";
        ASSERT_TRUE(key(kEscape));
        EXPECT_TRUE(searchPanel()) << "open with its query cleared";
        ASSERT_TRUE(key(kEscape));
        EXPECT_TRUE(waitFor([&] { return !searchPanel(); })) << simulator.run({"windows"}).out;
        ASSERT_TRUE(isAlive());
    }
    // The Zel bar switched on for the display by its hotkey, then shown, opaque, and hidden by clicks on Vell's
    // icon.
    void showTheZelBar() {
        ASSERT_TRUE(key("6", "ctrl,opt"));
        EXPECT_TRUE(waitFor([&] {
            const nlohmann::json configurations = storedJSON("DisplayZelBarConfigurations");
            return configurations.is_object() && !configurations.empty() &&
                   configurations.begin()->value("useZelBar", false);
        })) << stored("DisplayZelBarConfigurations");
        ASSERT_NO_FATAL_FAILURE(clickVellIcon());
        std::optional<ListedWindow> bar;
        EXPECT_TRUE(waitFor([&] { return (bar = zelBar()).has_value(); })) << simulator.run({"windows"}).out;
        // The bar stands in its window within a padding that is the window's own, clear but for its shadow, and
        // inside its rim, a point wide, where its edge blends with what lies behind it. Its colour is the menu bar's,
        // which the desktop shows through, so it is judged over the desktop and over a window behind it.
        constexpr double kInset = ZelBarContentModel::kOuterPadding + 1;
        if (bar) {
            const std::optional<Point> through = seenThroughOverAWindow(
                makeRect(bar->frame.minX() + kInset, bar->frame.minY() + kInset, bar->frame.width() - 2 * kInset,
                         bar->frame.height() - 2 * kInset),
                kRoundedCorner);
            EXPECT_FALSE(through) << "what lies behind shows through the Zel bar at " << through->x << ", "
                                  << through->y;
        }
        ASSERT_TRUE(isAlive());
        ASSERT_NO_FATAL_FAILURE(clickVellIcon());
        EXPECT_TRUE(waitFor([&] { return !zelBar(); })) << simulator.run({"windows"}).out;
        ASSERT_TRUE(isAlive());
    }
    // The person right-clicks empty menu-bar space and picks the menu's row that far down (rows 17 points apart).
    void chooseFromTheMenuBarsMenu(double rowY) {
        ASSERT_TRUE(clickAt(mac_.emptyMenuBar, "right"));
        std::optional<ListedWindow> menu;
        ASSERT_TRUE(waitFor([&] { return (menu = shownMenu()).has_value(); })) << simulator.run({"windows"}).out;
        ASSERT_TRUE(clickAt({menu->frame.minX() + 60, menu->frame.minY() + rowY}));
    }
    // The appearance editor, opaque: its first switch, "Use dynamic appearance", turned on; Escape closes it.
    void editTheAppearance() {
        ASSERT_NO_FATAL_FAILURE(chooseFromTheMenuBarsMenu(9));
        std::optional<ListedWindow> editor;
        ASSERT_TRUE(waitFor([&] { return (editor = popover(525)).has_value(); })) << simulator.run({"windows"}).out;
        expectOpaque("the appearance editor", editor->frame, kRoundedCorner);
        ASSERT_TRUE(clickAt({editor->frame.minX() + 15, editor->frame.minY() + 96}));
        expectSwitchedOn("MenuBarAppearanceConfigurationV2", "isDynamic");
        ASSERT_TRUE(isAlive());
        ASSERT_TRUE(key(kEscape));
        EXPECT_TRUE(waitFor([&] { return !popover(525); })) << simulator.run({"windows"}).out;
    }
    // The layout editor, opaque: Dropbox's picture dragged from the hidden bar into the visible one takes Dropbox
    // into the menu bar and the saved order; Return closes the editor.
    void editTheLayout() {
        ASSERT_NO_FATAL_FAILURE(chooseFromTheMenuBarsMenu(26));
        std::optional<ListedWindow> editor;
        ASSERT_TRUE(waitFor([&] { return (editor = popover(680)).has_value(); })) << simulator.run({"windows"}).out;
        expectOpaque("the layout editor", editor->frame, kRoundedCorner);
        // Dropbox's picture 206 points from the editor's left edge in the hidden bar, 207 points below its top, into
        // the visible bar's empty left part, 123 points below its top.
        ASSERT_EQ(simulator
                      .run({"drag-pointer", coordinate(editor->frame.minX() + 206), coordinate(editor->frame.minY() + 207),
                            coordinate(editor->frame.minX() + 300), coordinate(editor->frame.minY() + 123), "--steps", "20"})
                      .status,
                  0);
        EXPECT_TRUE(waitFor([&] {
            const auto dropbox = item("Dropbox");
            return dropbox && dropbox->onScreen;
        })) << simulator.run({"layout"}).out;
        EXPECT_TRUE(waitFor([&] {
            const auto visible = savedOrder()["visible"];
            return std::ranges::find(visible, "Dropbox") != visible.end();
        })) << describeOrders();
        EXPECT_TRUE(popover(680)) << "open after the move";
        ASSERT_TRUE(isAlive());
        ASSERT_TRUE(key(kReturn));
        EXPECT_TRUE(waitFor([&] { return !popover(680); })) << simulator.run({"windows"}).out;
    }

    const WalkedMac mac_;
};

// Vell started for the first time, not yet trusted, on the Mac named.
class VellPersonsFirstWalkOnSimulatorTest : public VellPersonsWalkOnSimulatorTest,
                                            public ::testing::WithParamInterface<WalkedMac> {
protected:
    VellPersonsFirstWalkOnSimulatorTest() : VellPersonsWalkOnSimulatorTest(Start::firstLaunch, GetParam()) {}
};

// Through the tour and the permissions step to the settings window and its consent sheet, then beyond the window.
TEST_P(VellPersonsFirstWalkOnSimulatorTest, TheFirstLaunchLeadsToTheSettingsTheSearchPanelAndTheZelBarEachWhole) {
    ASSERT_NO_FATAL_FAILURE(passTheFirstLaunch());
    const std::optional<Rect> frame = openTheSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    ASSERT_NO_FATAL_FAILURE(answerTheUpdateConsent(*frame));
    expectWhole(*frame);
    ASSERT_NO_FATAL_FAILURE(closeWithCommandW("Vell"));
    ASSERT_NO_FATAL_FAILURE(searchTheMenuBar());
    ASSERT_NO_FATAL_FAILURE(showTheZelBar());
    EXPECT_EQ(vell.stop(), 0) << "Vell quits cleanly at the end of the walk";
}

// The permissions window is a material whose welcome keeps its texts' contrast over a black and a white desktop, in the
// light and the dark appearance; its hidden title bar still shows its buttons at its top-left corner, and a click on
// the drawn close button closes the window, Vell running on.
TEST_P(VellPersonsFirstWalkOnSimulatorTest, ThePermissionsWindowsTextsAndButtonsShowOverAnyDesktopAndItsCloseClosesIt) {
    std::optional<ListedWindow> permissions;
    ASSERT_TRUE(waitFor([&] { return (permissions = titled("Permissions")) && permissions->isKey; }))
        << simulator.run({"windows"}).out;
    const Rect frame = permissions->frame;
    // Nothing but the desktop behind the window.
    ASSERT_EQ(simulator.run({"quit", "com.apple.finder"}).status, 0);
    const Point close{frame.minX() + 14, frame.minY() + 14};
    ASSERT_NO_FATAL_FAILURE(expectTextsKeepTheirContrast({frame.minX() + 10, frame.maxY() - 10}, [&](const Screenshot& screen) {
        EXPECT_TRUE(test::showsWindowButtons(screen, close, false)) << "the buttons";
        // The welcome's title and the lines under it, between the application's icon and the continue button.
        return std::vector<TextBand>{
            {"the welcome", makeRect(frame.minX() + 10, frame.minY() + 310, frame.width() - 20, 95), 4}};
    }));
    ASSERT_TRUE(clickAt(close));
    EXPECT_TRUE(waitFor([&] { return !titled("Permissions"); })) << simulator.run({"windows"}).out;
    EXPECT_TRUE(isAlive());
    EXPECT_EQ(vell.stop(), 0);
}

// The person closes the permissions window before the tour is through, and Vell keeps running.
TEST_P(VellPersonsFirstWalkOnSimulatorTest, CommandWClosesThePermissionsWindow) {
    ASSERT_NO_FATAL_FAILURE(closeWithCommandW("Permissions"));
    EXPECT_EQ(vell.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(OnEachMac, VellPersonsFirstWalkOnSimulatorTest,
                         ::testing::Values(kWideDisplayMac, kNotchedMacBook),
                         [](const ::testing::TestParamInfo<WalkedMac>& info) {
                             return info.param.scenario == kNotchedMacBook.scenario ? "NotchedMacBook" : "WideDisplay";
                         });

// One pane of the settings window, picked in the pane list and its main control used, on the Mac named.
using PaneUse = void (VellPersonsWalkOnSimulatorTest::*)(const Rect&);
struct PaneStep {
    const char* pane;
    PaneUse use;
};
struct PaneWalk {
    WalkedMac mac;
    PaneStep step;
};

class VellPersonsPaneWalkOnSimulatorTest : public VellPersonsWalkOnSimulatorTest,
                                           public ::testing::WithParamInterface<PaneWalk> {
protected:
    VellPersonsPaneWalkOnSimulatorTest() : VellPersonsWalkOnSimulatorTest(Start::setUpBefore, GetParam().mac) {}
};

TEST_P(VellPersonsPaneWalkOnSimulatorTest, UsingThePanesMainControlKeepsVellRunningTheWindowWholeAndStoresTheChoice) {
    const PaneStep& step = GetParam().step;
    const std::optional<Rect> frame = openTheSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    ASSERT_NO_FATAL_FAILURE(pick(step.pane, *frame));
    ASSERT_NO_FATAL_FAILURE((this->*step.use)(*frame));
    ASSERT_TRUE(isAlive());
    expectWhole(*frame);
    ASSERT_NO_FATAL_FAILURE(closeWithCommandW("Vell"));
}

// Each pane, by its name.
constexpr PaneStep kPanes[] = {
    {"General", &VellPersonsWalkOnSimulatorTest::useTheGeneralPane},
    {"Displays", &VellPersonsWalkOnSimulatorTest::useTheDisplaysPane},
    {"Menu Bar Layout", &VellPersonsWalkOnSimulatorTest::useTheLayoutPane},
    {"Menu Bar Appearance", &VellPersonsWalkOnSimulatorTest::useTheAppearancePane},
    {"Hotkeys", &VellPersonsWalkOnSimulatorTest::useTheHotkeysPane},
    {"Profiles", &VellPersonsWalkOnSimulatorTest::useTheProfilesPane},
    {"Advanced", &VellPersonsWalkOnSimulatorTest::useTheAdvancedPane},
    {"Automation", &VellPersonsWalkOnSimulatorTest::useTheAutomationPane},
    {"Triggers", &VellPersonsWalkOnSimulatorTest::useTheTriggersPane},
    {"Tools", &VellPersonsWalkOnSimulatorTest::useTheToolsPane},
    {"Developer", &VellPersonsWalkOnSimulatorTest::useTheDeveloperPane},
    {"About", &VellPersonsWalkOnSimulatorTest::useTheAboutPane},
};

std::vector<PaneWalk> everyPaneOnEachMac() {
    std::vector<PaneWalk> walks;
    for (const WalkedMac& mac : {kWideDisplayMac, kNotchedMacBook}) {
        for (const PaneStep& step : kPanes) walks.push_back({mac, step});
    }
    return walks;
}

INSTANTIATE_TEST_SUITE_P(EveryPane, VellPersonsPaneWalkOnSimulatorTest, ::testing::ValuesIn(everyPaneOnEachMac()),
                         [](const ::testing::TestParamInfo<PaneWalk>& info) {
                             std::string name = info.param.step.pane;
                             std::erase(name, ' ');
                             return name + (info.param.mac.scenario == kNotchedMacBook.scenario ? "OnTheNotchedMacBook"
                                                                                                 : "OnTheWideDisplay");
                         });

TEST_F(VellPersonsWalkOnSimulatorTest, SimpleModeTickedAndUntickedKeepsVellRunningAndTheWindowWhole) {
    const std::optional<Rect> frame = openTheSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    ASSERT_NO_FATAL_FAILURE(switchSimpleModeOnAndOff(*frame));
    expectWhole(*frame);
    ASSERT_NO_FATAL_FAILURE(closeWithCommandW("Vell"));
}

TEST_F(VellPersonsWalkOnSimulatorTest, TheEditorsFromTheMenuBarsMenuAreWholeAndStoreWhatThePersonChanged) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_NO_FATAL_FAILURE(editTheAppearance());
    ASSERT_NO_FATAL_FAILURE(editTheLayout());
    EXPECT_EQ(vell.stop(), 0);
}

// The search panel's glass keeps the contrast of its headings' and rows' texts over a black and a white desktop, in the
// light and the dark appearance.
TEST_F(VellPersonsWalkOnSimulatorTest, TheSearchPanelsTextsKeepTheirContrastOverAnyDesktop) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"quit", "com.apple.finder"}).status, 0);
    ASSERT_TRUE(key("1", "ctrl,opt"));
    std::optional<ListedWindow> panel;
    ASSERT_TRUE(waitFor([&] { return (panel = searchPanel()) && panel->isKey; })) << simulator.run({"windows"}).out;
    const Rect frame = panel->frame;
    ASSERT_NO_FATAL_FAILURE(expectTextsKeepTheirContrast({frame.maxX() - 20, frame.maxY() - 30}, [&](const Screenshot&) {
        // The first section's heading below the search field, and the names of the rows below the first, selected
        // one, right of their icons, down to the panel's bottom bar: the selected row's name stands on its fill, not
        // on the glass.
        return std::vector<TextBand>{
            {"the first heading", makeRect(frame.minX() + 8, frame.minY() + 72, 292, 22), 1},
            {"the rows", makeRect(frame.minX() + 41, frame.minY() + 140, 259, frame.height() - 170), 5}};
    }));
    ASSERT_TRUE(key(kEscape));
    EXPECT_TRUE(waitFor([&] { return !searchPanel(); })) << simulator.run({"windows"}).out;
}

TEST_F(VellPersonsWalkOnSimulatorTest, InTheDarkTheSettingsWindowIsWholeAndTheSearchPanelOpensAndCloses) {
    ASSERT_EQ(simulator.run({"appearance", "dark"}).status, 0);
    const std::optional<Rect> frame = openTheSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    expectWhole(*frame);
    ASSERT_NO_FATAL_FAILURE(closeWithCommandW("Vell"));
    ASSERT_NO_FATAL_FAILURE(searchTheMenuBar());
    EXPECT_EQ(vell.stop(), 0) << "Vell quits cleanly at the end of the walk";
}

}  // namespace
}  // namespace vell
