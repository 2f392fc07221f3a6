#include "Platform/Graphics/Png.h"
#include "Vell/Foundation/SettingsNavigationIdentifier.h"
#include "Vell/ImageCache/ImageCacheFile.h"
#include "Vell/ZelBar/Views/ZelBarContentModel.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TabSeparated.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>


#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
using test::grantScreenCapture;
using test::LayoutItem;
using test::ListedWindow;
using test::parseLayout;
using test::parseWindows;
using test::runDefaults;
using test::Screenshot;
using test::VellSettingsOnSimulatorTest;
using test::VellOnSimulatorTest;
using test::VellWithDiagnosticLogTest;

TEST_F(VellOnSimulatorTest, ItsControlItemsJoinTheBarAndClicksOnItsIconShowAndHideTheHiddenSection) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible") && item("Vell.ControlItem.Hidden"); }))
        << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();

    clickVellIcon();
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
    const test::TemporaryFolder pictures("snapshots");
    EXPECT_EQ(simulator.run({"snapshot", (pictures.path() / "shown.png").string()}).status, 0);

    clickVellIcon();
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() == whileHidden; })) << simulator.run({"layout"}).out;
}

// The person Command-drags another application's item onto its neighbour: every section shows, and stays shown
// after the drop.
TEST_F(VellOnSimulatorTest, ThePersonsCommandDragOfAnItemShowsEverySection) {
    ASSERT_TRUE(waitUntilReadyAndHidden(2)) << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();
    std::vector<LayoutItem> others;
    for (const LayoutItem& shown : layout()) {
        if (shown.onScreen && shown.owner != "Vell") others.push_back(shown);
    }
    ASSERT_GE(others.size(), 2u);
    const auto onto = std::to_string(static_cast<int>(others[1].x + others[1].width / 2));
    ASSERT_EQ(simulator.run({"drag", others[0].window, "--to", onto}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
}

// The person Command-drags items while the hidden section is hidden: a hidden item into the visible section, one
// within it, one back out of it, and one let go where it was picked up. Every section shows while a drag lasts;
// after each drop the sections go back as they were, and the saved order follows the bar.
TEST_F(VellWithDiagnosticLogTest, AfterEachCommandDragTheSectionsGoBackAndTheSavedOrderFollowsTheBar) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitUntilSettled());
    const auto middleOf = [&](const std::string& title) {
        const auto shown = item(title);
        return shown ? static_cast<int>(shown->x + shown->width / 2) : 0;
    };
    const auto dividerEnd = [&] {
        const auto divider = item("Vell.ControlItem.Hidden");
        return divider ? static_cast<int>(divider->x + divider->width) : 0;
    };
    const std::string moved = "Battery";  // the hidden item nearest the divider
    const std::string spotlight = "Spotlight";
    struct Drag {
        const char* what;
        std::string title;
        std::function<int()> to;
    };
    const Drag drags[] = {
        {"a hidden item into the visible section", moved, [&] { return middleOf("BentoBox-0"); }},
        {"within the visible section", spotlight, [&] { return middleOf(moved); }},
        {"out of the visible section", moved, [&] { return dividerEnd() - 40; }},
        {"let go where it was picked up", spotlight, [&] { return middleOf(spotlight); }},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.what);
        const auto window = item(drag.title);
        ASSERT_TRUE(window);
        ASSERT_EQ(simulator.run({"drag", window->window, "--to", std::to_string(drag.to())}).status, 0);
        EXPECT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
        EXPECT_TRUE(waitUntilTheSavedOrderFollowsTheBar()) << describeOrders();
    }
    EXPECT_EQ(savedOrder().count("alwaysHidden"), 0u);
}

// Vell ended by SIGTERM, as Ctrl-C or the system ends it: its services end with it, and nothing of theirs, neither
// their sockets nor their locks nor the folder that held them, stays in the runtime folder.
TEST_F(VellOnSimulatorTest, EndedBySigtermVellLeavesNothingOfItsServicesInTheRuntimeFolder) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const auto services = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "vell";
    ASSERT_TRUE(std::filesystem::exists(services / "com.dravik.Vell.Pellis.socket"));
    EXPECT_EQ(vell.stop(), 0);
    EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(services); }));
}

// Vell starts again in the same home, with the always-hidden section off, and an item is added: nothing is
// always-hidden, and the saved order follows the bar.
TEST_F(VellWithDiagnosticLogTest, ASecondLaunchWithTheAlwaysHiddenSectionOffCountsNothingAsAlwaysHidden) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_EQ(simulator.run({"quit", "com.dravik.Vell"}).status, 0);
    ASSERT_EQ(vell.wait(), 0);

    const test::ToolProcess again(kVellExecutable, {}, vellEnvironment());
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitUntilSettled(2));
    ASSERT_EQ(simulator.run({"add-item", "com.getdropbox.dropbox", "second", "--title", "Second"}).status, 0);
    EXPECT_TRUE(waitUntilTheSavedOrderFollowsTheBar()) << describeOrders();
    EXPECT_EQ(savedOrder().count("alwaysHidden"), 0u);
}

// Vell started again just after its earlier process ended, as its own relaunch does: the image cache file written
// a moment before is read at the set-up, so the Zel bar and the search have pictures before the first capture.
TEST_F(VellWithDiagnosticLogTest, ASecondLaunchReadsTheImageCacheFileWrittenJustBeforeIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"quit", "com.dravik.Vell"}).status, 0);
    ASSERT_EQ(vell.wait(), 0);
    const ImageCacheFile::Pictures pictures = {{{MenuBarItemTag::Namespace::string("com.example.clock"), "Clock", 7, 0},
                                                CapturedImage{test::solidImage(4, 2, {200, 10, 10}), 2}}};
    test::writeFile(home.path() / "cache" / "com.dravik.vell" / "imageCache.json",
                    *ImageCacheFile::encode(pictures, WallClock::now()));

    const test::ToolProcess again(kVellExecutable, {}, vellEnvironment());
    EXPECT_TRUE(waitFor([&] {
        return logLinesThat([](const std::string& line) {
                   return line.find("Loaded 1 images from disk cache (") != std::string::npos;
               }) == 1;
    }));
}

// The 14-inch MacBook, with Vell trusted and its hidden divider stored left of every item, so that every item
// starts right of it and more of them than fit beside the notch.
class VellBesideTheNotchTest : public VellWithDiagnosticLogTest {
protected:
    VellBesideTheNotchTest()
        : VellWithDiagnosticLogTest(
              [](const std::filesystem::path& configHome) {
                  for (const char* trusted : {"com.dravik.Vell", "com.dravik.Vell.Pellis"}) {
                      const test::ToolResult granted =
                          test::runTool("vell-sim", {"grant", "accessibility", trusted},
                                        {{"VELL_SIM_SOCKET", (configHome.parent_path() / "vell-sim.sock").string()}});
                      ASSERT_EQ(granted.status, 0) << granted.err;
                  }
                  for (const char* divider : {"Vell.ControlItem.Hidden", "Vell.ControlItem.AlwaysHidden"}) {
                      ASSERT_EQ(runDefaults(configHome, {"write", kDomain,
                                                         std::string("NSStatusItem Preferred Position ") + divider,
                                                         "-float", "5000"})
                                    .status,
                                0);
                  }
              },
              "macbook-pro-14.json") {}

    std::vector<LayoutItem> rightOfHiddenDivider() {
        const std::vector<LayoutItem> items = layout();
        const auto divider = std::ranges::find(items, std::string("Vell.ControlItem.Hidden"), &LayoutItem::title);
        if (divider == items.end()) return {};
        return {std::next(divider), items.end()};
    }
};

TEST_F(VellBesideTheNotchTest, ItemsThatWouldStandUnderTheNotchGoToTheHiddenSectionOnceTheBarHasSettled) {
    ASSERT_TRUE(waitFor([&] {
        const auto visible = rightOfHiddenDivider();
        return std::ranges::any_of(visible, [](const LayoutItem& shown) { return !shown.onScreen; });
    })) << "items start under the notch\n" << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitUntilSettled());

    EXPECT_TRUE(waitFor([&] {
        return logLinesThat([](const std::string& line) {
                   return line.find("Notch overflow rebalance: ejecting ") != std::string::npos &&
                          line.find(" item(s) to hidden; screen.maxX=1512.0 notch=[") != std::string::npos;
               }) > 0;
    }));
    EXPECT_TRUE(waitFor([&] {
        const auto visible = rightOfHiddenDivider();
        return !visible.empty() &&
               std::ranges::all_of(visible, [](const LayoutItem& shown) { return shown.onScreen; });
    })) << simulator.run({"layout"}).out;
}

// Vell with a stored group of two items that start in different sections: Spotlight's, visible right of the hidden
// divider stored beside it, and Dropbox's, hidden.
class VellWithASplitGroupTest : public VellWithDiagnosticLogTest {
protected:
    static constexpr char kGroups[] =
        R"({"version":1,"groups":[{"id":"0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10","memberIdentifiers":)"
        R"(["com.apple.Spotlight:Spotlight","com.getdropbox.dropbox:Dropbox"],"isCollapsed":false}],)"
        R"("suppressedAutomaticNamespaces":[]})";

    VellWithASplitGroupTest()
        : VellWithDiagnosticLogTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(
                  runDefaults(configHome, {"write", kDomain, "MenuBarItemGroups", "-data", test::defaultsData(kGroups)})
                      .status,
                  0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain,
                                                 "NSStatusItem Preferred Position Vell.ControlItem.Hidden", "-float",
                                                 "15"})
                            .status,
                        0);
          }) {}
};

TEST_F(VellWithASplitGroupTest, TheSavedSectionOrderHoldsTheGroupSideBySideInTheMoreVisibleSection) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const SectionTitles bar = barOrder();
    ASSERT_TRUE(std::ranges::count(bar.at("visible"), "Spotlight") == 1 &&
                std::ranges::count(bar.at("hidden"), "Dropbox") == 1)
        << describeOrders();
    const auto storedGroups = defaults({"read", kDomain, "MenuBarItemGroups"}).out;

    EXPECT_TRUE(waitFor([&] {
        const SectionTitles saved = savedOrder();
        const auto visible = saved.find("visible");
        if (visible == saved.end()) return false;
        const auto spotlight = std::ranges::find(visible->second, "Spotlight");
        const auto hidden = saved.find("hidden");
        const bool leftHidden = hidden == saved.end() || std::ranges::count(hidden->second, "Dropbox") == 0;
        return spotlight != visible->second.end() && std::next(spotlight) != visible->second.end() &&
               *std::next(spotlight) == "Dropbox" && leftHidden;
    })) << describeOrders();
    EXPECT_EQ(defaults({"read", kDomain, "MenuBarItemGroups"}).out, storedGroups);
}

// The empty stretch of the wide display's menu bar, between Finder's menus and the items.
TEST_F(VellOnSimulatorTest, ClicksAndScrollingInEmptyMenuBarSpaceShowAndHideTheHiddenSection) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();
    const auto shown = [&] { return waitFor([&] { return othersOnScreen() > whileHidden; }); };
    // Vell looks away from the person's input while it moves items itself, as it may after a show: the person
    // scrolls on until the section hides.
    const auto scrolledAway = [&] {
        return waitFor([&] { return simulator.run({"scroll", "-12", "0"}).status == 0 && othersOnScreen() == whileHidden; });
    };

    ASSERT_EQ(simulator.run({"click", "1200", "12"}).status, 0);
    EXPECT_TRUE(shown()) << simulator.run({"layout"}).out;
    EXPECT_TRUE(scrolledAway()) << simulator.run({"layout"}).out;

    // Without the always-hidden section, the second click of a double click leaves what the first showed.
    ASSERT_EQ(simulator.run({"click", "1200", "12", "--count", "2"}).status, 0);
    EXPECT_TRUE(shown()) << simulator.run({"layout"}).out;
    EXPECT_TRUE(scrolledAway()) << simulator.run({"layout"}).out;
}

// A trackpad's scrolls in fractions of a point: 0.3 across and 10.2 down average 5.25, past the 5 that shows, and
// -5.05 both ways is past the -5 that hides; cut to whole lines they would be 5 and -5 and do nothing.
TEST_F(VellOnSimulatorTest, FractionalScrollsInEmptyMenuBarSpaceShowAndHideTheHiddenSection) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();
    ASSERT_EQ(simulator.run({"move", "1200", "12"}).status, 0);
    const auto scrolledUntil = [&](const char* deltaX, const char* deltaY, auto done) {
        return waitFor([&] { return simulator.run({"scroll", deltaX, deltaY}).status == 0 && done(); });
    };

    EXPECT_TRUE(scrolledUntil("0.3", "10.2", [&] { return othersOnScreen() > whileHidden; }))
        << simulator.run({"layout"}).out;
    EXPECT_TRUE(scrolledUntil("-5.05", "-5.05", [&] { return othersOnScreen() == whileHidden; }))
        << simulator.run({"layout"}).out;
}

TEST_F(VellOnSimulatorTest, ItsHotkeysToggleTheHiddenSectionAndAutomaticRehidingWithFeedback) {
    ASSERT_TRUE(hotkeysStored);
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();

    ASSERT_EQ(simulator.run({"key", "49", "--modifiers", "cmd,opt"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"key", "49", "--modifiers", "cmd,opt"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() == whileHidden; })) << simulator.run({"layout"}).out;

    const auto feedback = [](const char* title) { return std::vector<std::string>{std::string("HotkeyToggleFeedback\t") + title + "\t"}; };
    ASSERT_EQ(simulator.run({"key", "4", "--modifiers", "ctrl,opt"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return notifications() == feedback("Automatic rehiding is off"); }))
        << simulator.run({"notifications"}).out;
    ASSERT_EQ(simulator.run({"key", "4", "--modifiers", "ctrl,opt"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return notifications() == feedback("Automatic rehiding is on"); }))
        << simulator.run({"notifications"}).out;
}

TEST_F(VellOnSimulatorTest, QuitsWithStatusZeroWhenThePersonQuitsItOnTheMac) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible").has_value(); }));
    EXPECT_EQ(simulator.run({"quit", "com.dravik.Vell"}).status, 0);
    EXPECT_EQ(vell.wait(), 0);
    EXPECT_TRUE(waitFor([&] { return !item("Vell.ControlItem.Visible"); })) << "its items leave with it";
}

TEST_F(VellOnSimulatorTest, QuitsWithStatusZeroOnATerminationSignal) {
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible").has_value(); }));
    EXPECT_EQ(vell.stop(), 0);
}

// Vell with the external-drive and running-application trigger features on: its system-state monitor follows the
// volumes and the applications the person mounts and launches.
class VellFollowingTheSystemStateTest : public VellWithDiagnosticLogTest {
protected:
    VellFollowingTheSystemStateTest()
        : VellWithDiagnosticLogTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "TriggerFeatureFlags", "-array", "externalDrive",
                                                 "appRunning"})
                            .status,
                        0);
          }) {}

    int linesContaining(const std::string& text) const {
        return logLinesThat([&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(VellFollowingTheSystemStateTest, ItLogsTheDrivesAndApplicationsAsTheyCome) {
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_TRUE(waitFor([&] { return linesContaining("External drive state refreshed: connected=false") >= 1; }));

    ASSERT_EQ(simulator.run({"mount", "Backup"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return linesContaining("External drive state refreshed: connected=true") >= 1; }));
    const int beforeUnmount = linesContaining("External drive state refreshed: connected=false");
    ASSERT_EQ(simulator.run({"unmount", "Backup"}).status, 0);
    EXPECT_TRUE(waitFor([&] {
        return linesContaining("External drive state refreshed: connected=false") > beforeUnmount;
    }));

    const int beforeLaunch = linesContaining("App state refreshed: frontmost=");
    ASSERT_EQ(simulator.run({"launch", "com.example.Notes"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return linesContaining("App state refreshed: frontmost=") > beforeLaunch; }));
}

// Vell set to go into zen mode while the screen is presented, with a projector beside the wide display.
class VellDuringPresentationTest : public VellOnSimulatorTest {
protected:
    VellDuringPresentationTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "AutoZenWhileSharingScreen", "-bool", "true"}).status, 0);
          }) {}
};

TEST_F(VellDuringPresentationTest, MirroringTheDisplayPutsTheShownSectionAwayAndItsEndBringsItBack) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();
    ASSERT_EQ(simulator.run({"attach-display", "1280", "720", "--name", "Projector", "--scale", "1"}).status, 0);
    clickVellIcon();
    ASSERT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;

    ASSERT_EQ(simulator.run({"mirror", "2", "--of", "1"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() == whileHidden; })) << simulator.run({"layout"}).out;

    ASSERT_EQ(simulator.run({"unmirror", "2"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
}

// Vell set to bring forward the items that seek attention.
class VellSurfacingAttentionTest : public VellOnSimulatorTest {
protected:
    VellSurfacingAttentionTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "SurfaceItemsSeekingAttention", "-bool", "true"}).status, 0);
          }) {}

    std::optional<LayoutItem> hiddenItemOfAnotherApplication() {
        for (const LayoutItem& shown : layout()) {
            if (!shown.onScreen && shown.owner != "Vell") return shown;
        }
        return std::nullopt;
    }
};

// The capture service pictures the hidden item again and again; its picture switching back and forth is blinking.
TEST_F(VellSurfacingAttentionTest, AnItemBlinkingInTheHiddenSectionBringsTheSectionForward) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();
    const auto blinker = hiddenItemOfAnotherApplication();
    ASSERT_TRUE(blinker) << simulator.run({"layout"}).out;

    int flips = 0;
    EXPECT_TRUE(waitFor([&] {
        ++flips;
        EXPECT_EQ(simulator.run({"set-image", blinker->window, flips % 2 ? "A" : "B"}).status, 0);
        std::this_thread::sleep_for(250ms);
        return othersOnScreen() > whileHidden;
    })) << simulator.run({"layout"}).out;
}

TEST_F(VellOnSimulatorTest, AURLFromAnAllowedApplicationTogglesTheHiddenSectionAndOneWithoutASenderDoesNothing) {
    ASSERT_EQ(defaults({"write", kDomain, "SettingsURIWhitelist", "-array", "com.apple.finder"}).status, 0);
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const int whileHidden = othersOnScreen();

    ASSERT_EQ(simulator.run({"open-url", "vell://toggle-hidden"}).status, 0);
    ASSERT_EQ(simulator.run({"open-url", "VELL://toggle-hidden", "--from", "com.apple.finder", "--sender-type", "doub"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() > whileHidden; })) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open-url", "vell://toggle-hidden", "--from", "com.apple.finder"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return othersOnScreen() == whileHidden; })) << simulator.run({"layout"}).out;
}

// With the settings URL scheme on, an allowed application changes settings: a number is clamped into its range, a
// key in other letter case names nothing, and a toggle flips what is stored.
TEST_F(VellOnSimulatorTest, ASettingsURLFromAnAllowedApplicationWritesTheClampedValueAndTogglesTheStoredOne) {
    ASSERT_EQ(defaults({"write", kDomain, "SettingsURIWhitelist", "-array", "com.apple.finder"}).status, 0);
    ASSERT_EQ(defaults({"write", kDomain, "SettingsURIEnabled", "-bool", "true"}).status, 0);
    ASSERT_EQ(defaults({"write", kDomain, "ShowOnHover", "-bool", "true"}).status, 0);
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const auto autoRehide = defaults({"read", kDomain, "AutoRehide"});
    const auto open = [&](const std::string& url) {
        return simulator.run({"open-url", url, "--from", "com.apple.finder"}).status;
    };

    ASSERT_EQ(open("vell://set?key=AutoRehide&value=false"), 0);
    ASSERT_EQ(open("vell://set?key=rehideInterval&value=0"), 0);
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "RehideInterval"}).out == "1\n"; }));
    const auto autoRehideAfter = defaults({"read", kDomain, "AutoRehide"});
    EXPECT_EQ(autoRehideAfter.status, autoRehide.status);
    EXPECT_EQ(autoRehideAfter.out, autoRehide.out) << "the request before the clamped one wrote nothing";

    ASSERT_EQ(open("vell://toggle?key=showOnHover"), 0);
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "ShowOnHover"}).out == "0\n"; }));
}

// A get from an allowed application goes back to it as its callback with the reply as one more "data" item; a get
// that only broadcasts posts the acknowledgement on the distributed centre.
TEST_F(VellOnSimulatorTest, ASettingsGetAnswersThroughTheCallbackOrAsABroadcastAcknowledgement) {
    ASSERT_EQ(defaults({"write", kDomain, "SettingsURIWhitelist", "-array", "com.example.tool"}).status, 0);
    ASSERT_EQ(defaults({"write", kDomain, "SettingsURIEnabled", "-bool", "true"}).status, 0);
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;

    ASSERT_EQ(simulator.run({"open-url", "vell://get?key=autoRehide&requestId=abc&callback=tool%3A%2F%2Fdone%3Fx%3D1",
                             "--from", "com.example.tool"}).status, 0);
    EXPECT_TRUE(waitFor([&] {
        return simulator.run({"opened-urls"}).out.starts_with("tool://done?x=1&data=%7B%22data%22%3A%7B%22type%22");
    })) << simulator.run({"opened-urls"}).out;
    EXPECT_TRUE(simulator.run({"opened-urls"}).out.ends_with("\tcom.example.tool\n"));

    ASSERT_EQ(simulator.run({"open-url", "vell://get?key=all&requestId=def&broadcast=true", "--from",
                             "com.example.tool"}).status, 0);
    EXPECT_TRUE(waitFor([&] {
        return simulator.run({"distributed-notifications"}).out ==
               "com.dravik.Vell.settingsURIGetResponse\t{\"json\":\"{\\\"message\\\":\\\"Use callback URL to "
               "receive full settings data\\\",\\\"requestId\\\":\\\"def\\\",\\\"status\\\":\\\"ack\\\"}\"}\n";
    })) << simulator.run({"distributed-notifications"}).out;
}

TEST_F(VellSettingsOnSimulatorTest, NeitherWindowShowsAtLaunchAndTheOpenedSettingsShowItsPixelsAndTakeAClick) {
    ASSERT_EQ(defaults({"write", kDomain, "SettingsURIWhitelist", "-array", "com.apple.finder"}).status, 0);
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
        EXPECT_FALSE(window.bundleIdentifier == kDomain && (window.title == "Vell" || window.title == "Permissions"))
            << "shown at launch: " << window.title;
    }
    ASSERT_EQ(simulator.run({"open-url", "vell://open-settings", "--from", "com.apple.finder"}).status, 0);
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); })) << simulator.run({"windows"}).out;
    const Rect frame = settingsWindow()->frame;

    const Screenshot::Colour palePanelTitleBar{222, 222, 226};
    std::optional<Rect> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = test::sheetPanel(look(), frame, 380)).has_value(); }))
        << "the update consent's sheet on the window";
    const Screenshot before = look();
    EXPECT_NE(before.at({frame.minX() + 4, frame.minY() + 4}), palePanelTitleBar) << "Vell's pixels, not the pale panel";
    // Its buttons stand at its trailing edge.
    const auto button = lowestControl(before, makeRect(sheet->maxX() - 60, sheet->minY(), 40, sheet->height() - 2));
    ASSERT_TRUE(button) << "the sheet shows a control";
    ASSERT_EQ(defaults({"read", kDomain, "hasSeenUpdateConsent"}).status, 1) << "not answered yet";

    const auto x = std::to_string(static_cast<int>(button->x));
    const auto y = std::to_string(static_cast<int>(button->y));
    ASSERT_EQ(simulator.run({"click", x, y}).status, 0);
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "hasSeenUpdateConsent"}).out == "1\n"; }))
        << "the update consent, answered by the click";
    EXPECT_TRUE(waitFor([&] { return look().differsWithin(before, frame); })) << "the window shows what follows";
}

// The settings window opened on the pane shown last, its sheets answered before: a click on another row of the
// pane list is remembered across a relaunch.
class VellSettingsPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellSettingsPaneOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "About"}).status, 0);
          }) {}

    // The selected row of the pane list as a person sees it: the lowest band, up the list's left edge from the
    // window's bottom, that is not the list's background (the rows below the last selected one are empty there).
    static std::optional<std::pair<double, double>> selectedRowBand(const Screenshot& screen, const Rect& frame) {
        const double x = frame.minX() + 4;
        const Screenshot::Colour background = screen.at({x, frame.maxY() - 2});
        double y = frame.maxY() - 2;
        while (y > frame.minY() && screen.at({x, y}) == background) y -= 0.5;
        if (y <= frame.minY()) return std::nullopt;
        const double bottom = y;
        while (y > frame.minY() && screen.at({x, y}) != background) y -= 0.5;
        return std::make_pair(y + 0.5, bottom);
    }
    std::optional<std::pair<double, double>> openAndFindSelectedRow() {
        EXPECT_EQ(simulator.run({"open", kDomain}).status, 0);
        if (!waitFor([&] { return settingsWindow().has_value(); })) return std::nullopt;
        const Rect frame = settingsWindow()->frame;
        EXPECT_EQ(frame.size.width, 950);
        EXPECT_EQ(frame.size.height, 650);
        std::optional<std::pair<double, double>> band;
        waitFor([&] { return (band = selectedRowBand(look(), frame)).has_value(); });
        return band;
    }
};

TEST_F(VellSettingsPaneOnSimulatorTest, TheWindowOpensOnTheStoredPaneAndAClickedRowIsStoredAndShownAfterARelaunch) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const auto about = openAndFindSelectedRow();
    ASSERT_TRUE(about) << simulator.run({"windows"}).out;
    const double rowHeight = about->second - about->first;
    const double lastRowIndex = static_cast<double>(kAllSettingsPanes.size() - 1);
    ASSERT_GT(about->first - lastRowIndex * rowHeight, settingsWindow()->frame.minY())
        << "About, the last row, is selected";

    const double displaysMiddle = about->first - (lastRowIndex - 1) * rowHeight + rowHeight / 2;
    const Rect frame = settingsWindow()->frame;
    ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(frame.minX() + 60)),
                             std::to_string(static_cast<int>(displaysMiddle))})
                  .status,
              0);
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "LastSettingsPane"}).out == "Displays\n"; }))
        << defaults({"read", kDomain, "LastSettingsPane"}).out;

    ASSERT_EQ(simulator.run({"quit", kDomain}).status, 0);
    ASSERT_EQ(vell.wait(), 0);
    const test::ToolProcess again(kVellExecutable, {}, vellEnvironment());
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const auto displays = openAndFindSelectedRow();
    ASSERT_TRUE(displays) << simulator.run({"windows"}).out;
    EXPECT_LE(displays->first, displaysMiddle) << "Displays, the row clicked, is selected";
    EXPECT_GE(displays->second, displaysMiddle);
}

// The control item's application menu is one of Vell's windows while it is up; a click on Vell's icon closes it,
// as a Mac closes a menu at a click outside it.
TEST_F(VellOnSimulatorTest, AClickOnItsIconClosesTheApplicationMenuOpenedFromIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const auto vellWindows = [&] {
        const std::vector<ListedWindow> windows = parseWindows(simulator.run({"windows"}).out);
        return std::count_if(windows.begin(), windows.end(),
                             [&](const ListedWindow& window) { return window.bundleIdentifier == kDomain; });
    };
    const auto before = vellWindows();
    const auto icon = item("Vell.ControlItem.Visible");
    ASSERT_TRUE(icon);
    const auto x = std::to_string(static_cast<int>(icon->x + icon->width / 2));

    ASSERT_EQ(simulator.run({"click", x, "12", "--button", "right"}).status, 0);
    ASSERT_TRUE(waitFor([&] { return vellWindows() > before; })) << simulator.run({"windows"}).out;
    ASSERT_EQ(simulator.run({"click", x, "12"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return vellWindows() == before; })) << simulator.run({"windows"}).out;
}

// Settings an earlier version stored: one Zel-bar switch and location for every display.
class VellMigratingOnSimulatorTest : public VellOnSimulatorTest {
protected:
    VellMigratingOnSimulatorTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const std::vector<std::string>& write :
                   {std::vector<std::string>{"write", kDomain, "UseZelBar", "-bool", "true"},
                    std::vector<std::string>{"write", kDomain, "ZelBarLocation", "-int", "3"}}) {
                  ASSERT_EQ(runDefaults(configHome, write).status, 0);
              }
          }) {}
};

TEST_F(VellMigratingOnSimulatorTest, TheLegacyZelBarSettingsBecomeOneRecordForTheDisplayOnceAndVellRunsOn) {
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "hasMigratedPerDisplayZelBar"}).out == "1\n"; }));
    const test::ToolResult stored = defaults({"read", kDomain, "DisplayZelBarConfigurations"});
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible").has_value(); }));
    EXPECT_EQ(simulator.run({"quit", "com.dravik.Vell"}).status, 0);
    EXPECT_EQ(vell.wait(), 0);
}

// Vell with its menu-bar tooltips on and leave to capture the screen, both given before it starts.
class VellShowingTooltipsOnSimulatorTest : public VellOnSimulatorTest {
protected:
    static constexpr int kTooltipLevel = 26;

    VellShowingTooltipsOnSimulatorTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "ShowMenuBarTooltips", "-bool", "true"}).status, 0);
              grantScreenCapture(configHome);
          }) {}

    std::optional<ListedWindow> listedWindow(const std::function<bool(const ListedWindow&)>& wanted) {
        for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            if (wanted(window)) return window;
        }
        return std::nullopt;
    }
    std::optional<ListedWindow> tooltip() {
        return listedWindow([](const ListedWindow& window) {
            return window.bundleIdentifier == kDomain && window.level == kTooltipLevel && window.hasImage;
        });
    }
};

TEST_F(VellShowingTooltipsOnSimulatorTest, ThePointerOnAnItemBringsItsTooltipEighteenPointsBelowItCentredOnIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    // The leftmost of the others' items, far from the screen's right edge, which would hold the tooltip off it.
    std::optional<LayoutItem> hovered;
    for (const LayoutItem& shown : layout()) {
        if (shown.onScreen && shown.owner != "Vell" && !hovered) hovered = shown;
    }
    ASSERT_TRUE(hovered);
    const auto itemWindow = listedWindow([&](const ListedWindow& window) { return window.number == hovered->window; });
    ASSERT_TRUE(itemWindow) << simulator.run({"windows"}).out;
    const Rect item = itemWindow->frame;
    EXPECT_FALSE(tooltip()) << "no tooltip before the pointer comes";

    const auto x = std::to_string(static_cast<int>(item.midX()));
    const auto y = std::to_string(static_cast<int>(item.midY()));
    ASSERT_EQ(simulator.run({"move", x, y}).status, 0);
    ASSERT_TRUE(waitFor([&] { return tooltip().has_value(); })) << simulator.run({"windows"}).out;
    const Rect shown = tooltip()->frame;
    EXPECT_EQ(shown.minY(), item.maxY() + 18) << "18 points below the item";
    EXPECT_NEAR(shown.midX(), item.midX(), 1) << "centred on it";
    EXPECT_GT(shown.width(), 12) << "the item's name with the padding";
    EXPECT_EQ(simulator.run({"quit", "com.dravik.Vell"}).status, 0);
    EXPECT_EQ(vell.wait(), 0) << "quits cleanly with its tooltip made";
}

// Vell with an item hotkey, stored before it starts with its diagnostic log on: Control-Option-1 opens Dropbox's
// item, which starts in the hidden section.
class VellShowingAnItemForAWhileOnSimulatorTest : public VellOnSimulatorTest {
protected:
    static constexpr char kShownTitle[] = "Dropbox";
    static constexpr char kShownIdentifier[] = "com.getdropbox.dropbox:Dropbox";
    static constexpr char kShownOwner[] = "com.getdropbox.dropbox";
    static constexpr int kMenuLevel = 101;

    // `more` writes what a test of its own adds.
    explicit VellShowingAnItemForAWhileOnSimulatorTest(Preparation more = {})
        : VellOnSimulatorTest([more](const std::filesystem::path& configHome) {
              // [key code, modifiers] as data: "[18,3]".
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "MenuBarItemHotkeys", "-dict", kShownIdentifier,
                                                 "-data", "5b31382c335d"})
                            .status,
                        0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "EnableDiagnosticLogging", "-bool", "true"}).status,
                        0);
              if (more) more(configHome);
          }) {}

    // The item manager's lines of the diagnostic log, to tell what a failed show did.
    std::string itemManagerLog() const {
        std::string text;
        const auto logs = home.path() / "state" / "Vell" / "Logs";
        if (!std::filesystem::exists(logs)) return text;
        for (const auto& file : std::filesystem::directory_iterator(logs)) {
            std::ifstream lines(file.path());
            for (std::string line; std::getline(lines, line);) {
                if (line.find("[MenuBarItemManager]") != std::string::npos) text += line + "\n";
            }
        }
        return text;
    }
    std::vector<std::string> titlesLeftToRight() {
        std::vector<std::string> titles;
        for (const LayoutItem& shown : layout()) titles.push_back(shown.title);
        return titles;
    }
    bool isMenuOpen() {
        const std::vector<ListedWindow> windows = parseWindows(simulator.run({"windows"}).out);
        return std::any_of(windows.begin(), windows.end(), [](const ListedWindow& window) {
            return window.bundleIdentifier == kShownOwner && window.level == kMenuLevel;
        });
    }
    // Whether Vell's stored map `key` names the shown item.
    bool storedMapNamesTheItem(const std::string& key) {
        return defaults({"read", kDomain, key}).out.find(kShownIdentifier) != std::string::npos;
    }
};

TEST_F(VellShowingAnItemForAWhileOnSimulatorTest, AnItemHotkeyShowsAHiddenItemOpensItsMenuAndPutsItBackOnceItCloses) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const auto hidden = item(kShownTitle);
    ASSERT_TRUE(hidden && !hidden->onScreen) << simulator.run({"layout"}).out;
    const std::vector<std::string> before = titlesLeftToRight();

    // The item hotkeys take hold a moment after the bar's items are known, unseen from outside: the person presses
    // again while nothing happens. A show begins by storing where the item goes back to.
    ASSERT_TRUE(waitFor([&] {
        EXPECT_EQ(simulator.run({"key", "18", "--modifiers", "ctrl,opt"}).status, 0);
        for (const auto deadline = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < deadline;) {
            if (storedMapNamesTheItem("MenuBarItemManager.pendingRelocations")) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    })) << simulator.run({"layout"}).out;
    ASSERT_TRUE(waitFor([&] { return isMenuOpen(); })) << itemManagerLog();
    EXPECT_TRUE(item(kShownTitle)->onScreen) << simulator.run({"layout"}).out;
    EXPECT_TRUE(storedMapNamesTheItem("MenuBarItemManager.pendingRelocations")) << itemManagerLog();
    EXPECT_TRUE(storedMapNamesTheItem("MenuBarItemManager.pendingReturnDestinations"));

    // A click on the desktop, away from every window, closes the menu.
    ASSERT_EQ(simulator.run({"click", "2400", "1300"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return !isMenuOpen(); })) << simulator.run({"windows"}).out;
    EXPECT_TRUE(waitFor([&] { return titlesLeftToRight() == before && !item(kShownTitle)->onScreen; }))
        << simulator.run({"layout"}).out;
    EXPECT_TRUE(waitFor([&] {
        return !storedMapNamesTheItem("MenuBarItemManager.pendingRelocations") &&
               !storedMapNamesTheItem("MenuBarItemManager.pendingReturnDestinations");
    })) << defaults({"read", kDomain}).out;
}

// Vell past its first launch with leave to capture the screen and the Zel bar on for the display (the setting of an
// earlier version, which becomes the display's own), both given before it starts.
class VellClickingInTheZelBarOnSimulatorTest : public VellShowingAnItemForAWhileOnSimulatorTest {
protected:
    static constexpr int kZelBarLevel = 25;

    VellClickingInTheZelBarOnSimulatorTest()
        : VellShowingAnItemForAWhileOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const std::vector<std::string>& write :
                   {std::vector<std::string>{"write", kDomain, "hasCompletedFirstLaunch", "-bool", "true"},
                    std::vector<std::string>{"write", kDomain, "UseZelBar", "-bool", "true"}}) {
                  ASSERT_EQ(runDefaults(configHome, write).status, 0);
              }
              grantScreenCapture(configHome);
          }) {}

    std::optional<ListedWindow> zelBar() {
        for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.title == "Vell Bar" && window.level == kZelBarLevel &&
                window.onScreen) {
                return window;
            }
        }
        return std::nullopt;
    }
    Screenshot look() {
        return Screenshot(simulator.wholeDisplay());
    }
    // The titles of the other applications' items off the bar, left to right.
    std::vector<std::string> hiddenTitles() {
        std::vector<std::string> titles;
        for (const LayoutItem& shown : layout()) {
            if (!shown.onScreen && shown.owner != "Vell") titles.push_back(shown.title);
        }
        return titles;
    }
    // Where the pictures in the bar are, left to right, as a person finds them: each picture is a glyph framed in
    // black, so the first row from the top with black points crosses the top edge of every frame, one stretch a
    // picture; the desktop's blue around the bar is not black.
    static std::vector<Rect> picturesIn(const Screenshot& screen, const Rect& bar) {
        const auto isDark = [&](double x, double y) {
            const Screenshot::Colour colour = screen.at({x, y});
            return std::max({colour[0], colour[1], colour[2]}) < 90;
        };
        for (double y = bar.minY(); y < bar.maxY(); y += 0.5) {
            std::vector<Rect> found;
            for (double x = bar.minX(); x < bar.maxX(); x += 0.5) {
                if (!isDark(x, y)) continue;
                const double start = x;
                while (x < bar.maxX() && isDark(x, y)) x += 0.5;
                found.push_back(makeRect(start, y, x - start, bar.maxY() - y));
            }
            if (!found.empty()) return found;
        }
        return {};
    }

    static std::string describe(const std::vector<std::string>& titles, const std::vector<Rect>& found) {
        std::string text;
        for (std::size_t index = 0; index < titles.size(); ++index) {
            text += titles[index] + (index < found.size() ? " at " + std::to_string(found[index].minX()) : "") + "\n";
        }
        return text;
    }

};

TEST_F(VellClickingInTheZelBarOnSimulatorTest, AClickOnAPictureInTheBarClosesItAndOpensTheRealItemsMenuForAWhile) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const std::vector<std::string> hidden = hiddenTitles();
    const std::vector<std::string> before = titlesLeftToRight();
    ASSERT_FALSE(zelBar());

    clickVellIcon();
    ASSERT_TRUE(waitFor([&] { return zelBar() && zelBar()->hasImage; })) << simulator.run({"windows"}).out;
    EXPECT_EQ(zelBar()->frame.minY(), 25) << "one point below the menu bar";
    EXPECT_LE(zelBar()->frame.maxX(), 2560);
    EXPECT_EQ(hiddenTitles(), hidden) << "the items stay off the bar";
    // The bar first shows the icons it has and takes the items' captures once they come: the person waits until
    // it stays as it is for a second.
    std::vector<Rect> shown;
    EXPECT_TRUE(waitFor([&] {
        const std::vector<Rect> earlier = picturesIn(look(), zelBar()->frame);
        std::this_thread::sleep_for(1s);
        shown = picturesIn(look(), zelBar()->frame);
        return shown == earlier && shown.size() == hidden.size();
    })) << describe(hidden, shown);

    const auto dropbox = std::ranges::find(hidden, std::string(kShownTitle));
    ASSERT_NE(dropbox, hidden.end());
    ASSERT_EQ(shown.size(), hidden.size());
    const Rect picture = shown[static_cast<std::size_t>(dropbox - hidden.begin())];
    ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(picture.midX())),
                             std::to_string(static_cast<int>(picture.minY() + 6))})
                  .status,
              0);
    EXPECT_TRUE(waitFor([&] { return !zelBar(); })) << simulator.run({"windows"}).out;
    ASSERT_TRUE(waitFor([&] { return isMenuOpen(); })) << describe(hidden, shown) << itemManagerLog();
    EXPECT_TRUE(item(kShownTitle)->onScreen) << simulator.run({"layout"}).out;

    ASSERT_EQ(simulator.run({"click", "2400", "1300"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return !isMenuOpen(); })) << simulator.run({"windows"}).out;
    EXPECT_TRUE(waitFor([&] { return titlesLeftToRight() == before && !item(kShownTitle)->onScreen; }))
        << simulator.run({"layout"}).out;
}

// The bar stands in the colour of the menu bar behind it, under the appearance's tint (black at a fifth by default),
// whatever the system's appearance, as the person sees both side by side; its rounded corners are blended into the
// desktop behind, not cut to whole pixels.
TEST_F(VellClickingInTheZelBarOnSimulatorTest, TheBarTakesTheMenuBarsColourUnderTheTintInLightAndDarkWithBlendedCorners) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    constexpr double kDefaultTintOpacity = 0.2;
    const auto distance = [](const Screenshot::Colour& one, const Screenshot::Colour& other) {
        return std::max({std::abs(one[0] - other[0]), std::abs(one[1] - other[1]), std::abs(one[2] - other[2])});
    };
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        ASSERT_EQ(simulator.run({"appearance", appearance}).status, 0);
        clickVellIcon();
        ASSERT_TRUE(waitFor([&] { return zelBar() && zelBar()->hasImage; })) << simulator.run({"windows"}).out;
        // The bar inside the panel's clear margin, and a point of it above the pictures.
        constexpr double kMargin = ZelBarContentModel::kOuterPadding;
        const auto barIn = [](const Rect& panel) {
            return makeRect(panel.minX() + kMargin, panel.minY() + kMargin, panel.width() - 2 * kMargin,
                            panel.height() - 2 * kMargin);
        };
        const auto backgroundOf = [](const Rect& bar) { return Point{bar.midX(), bar.minY() + 1}; };
        const Point emptyMenuBar{1000, 12};
        const auto tinted = [&](const Screenshot& screen, const Rect& bar) {
            Screenshot::Colour expected = screen.at(emptyMenuBar);
            for (long& channel : expected) channel = std::lround(channel * (1 - kDefaultTintOpacity));
            return distance(screen.at(backgroundOf(bar)), expected) <= 2;
        };
        // The bar comes in the appearance's colours and takes the menu bar's once it has sampled it. It may grow
        // meanwhile, from the items' icons to their captured pictures: a look counts where the bar stood still
        // through it, its frame the same before and after.
        std::optional<Screenshot> screen;
        Rect bar;
        EXPECT_TRUE(waitFor([&] {
            const std::optional<ListedWindow> before = zelBar();
            screen.emplace(look());
            const std::optional<ListedWindow> after = zelBar();
            if (!before || !after || before->frame != after->frame) return false;
            bar = barIn(after->frame);
            return tinted(*screen, bar);
        })) << "menu bar " << screen->at(emptyMenuBar)[0] << ", bar " << screen->at(backgroundOf(bar))[0];
        const Point background = backgroundOf(bar);

        // Along the top-left corner's curve, points between the desktop behind and the bar.
        const Screenshot::Colour behind = screen->at({bar.minX() - 2, bar.midY()});
        const Screenshot::Colour inside = screen->at(background);
        int blended = 0;
        for (double y = bar.minY(); y < bar.minY() + bar.height() / 4; y += 0.5) {
            for (double x = bar.minX(); x < bar.minX() + bar.height() / 4; x += 0.5) {
                const Screenshot::Colour colour = screen->at({x, y});
                blended += distance(colour, behind) > 12 && distance(colour, inside) > 12 ? 1 : 0;
            }
        }
        EXPECT_GT(blended, 2) << "the corner's curve is anti-aliased";

        clickVellIcon();
        ASSERT_TRUE(waitFor([&] { return !zelBar(); })) << simulator.run({"windows"}).out;
    }
}

// Vell past its first launch (no permissions window) with the person's hotkey for the search panel,
// Control-Option-S ([1, 3] as data), stored before it starts.
class VellSearchingOnSimulatorTest : public VellOnSimulatorTest {
protected:
    static constexpr int kSearchPanelLevel = 3;

    VellSearchingOnSimulatorTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "hasCompletedFirstLaunch", "-bool", "true"}).status, 0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "Hotkeys", "-dict", "SearchMenuBarItems", "-data",
                                                 "5b312c335d"})
                            .status,
                        0);
          }) {}

    std::optional<ListedWindow> searchPanel() {
        for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.level == kSearchPanelLevel && window.hasImage) {
                return window;
            }
        }
        return std::nullopt;
    }
    // The panel once it is open, after the hotkey.
    std::optional<ListedWindow> openSearchPanel() {
        EXPECT_EQ(simulator.run({"key", "1", "--modifiers", "ctrl,opt"}).status, 0);
        EXPECT_TRUE(waitFor([&] { return searchPanel().has_value(); })) << simulator.run({"windows"}).out;
        return searchPanel();
    }
};

TEST_F(VellSearchingOnSimulatorTest, ItsHotkeyOpensTheSearchPanelCentredAndEscapeClosesItKeepingItsPosition) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(openSearchPanel());
    const Rect frame = searchPanel()->frame;
    EXPECT_EQ(frame.size, (Size{600, 400}));
    EXPECT_EQ(frame.minX(), 980) << "centred across the display";
    EXPECT_GT(frame.minY(), 520) << "centred below the menu bar";

    ASSERT_EQ(simulator.run({"key", "53"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return !searchPanel().has_value(); })) << simulator.run({"windows"}).out;
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain}).out.find("MenuBarSearchPanelFrame_") != std::string::npos; }))
        << defaults({"read", kDomain}).out;
}

// The bar as the simulated Mac shows it before Vell starts; a base, so that it is there for the preparation.
struct LayoutBeforeVell {
    std::vector<LayoutItem> layoutBeforeVell;
};

// Vell keeps a display's item spacing of 4 points and applies it without asking, once it finds the spacing in
// force is not that one: at the latest when a display comes and makes it look again. It writes the system's
// spacing and restarts the applications whose items it shows.
class VellApplyingSpacingTest : protected LayoutBeforeVell, public VellWithDiagnosticLogTest {
protected:
    VellApplyingSpacingTest()
        : VellWithDiagnosticLogTest([this](const std::filesystem::path& configHome) {
              const std::string global =
                  R"({"useZelBar":false,"zelBarLocation":0,"alwaysShowHiddenItems":false,"itemSpacingOffset":4})";
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "GlobalDisplayConfiguration", "-data",
                                                 test::defaultsData(global)})
                            .status,
                        0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "ConfirmSpacingRelaunch", "-bool", "false"}).status, 0);
              layoutBeforeVell = test::parseLayout(
                  test::runTool("vell-sim", {"layout"},
                                {{"VELL_SIM_SOCKET", (configHome.parent_path() / "vell-sim.sock").string()}})
                      .out);
          }) {}

    std::optional<LayoutItem> itemBeforeVell(const std::string& title) const {
        for (const LayoutItem& shown : layoutBeforeVell) {
            if (shown.title == title) return shown;
        }
        return std::nullopt;
    }
    std::string systemSpacing() {
        return defaults({"-currentHost", "read", "-globalDomain", "NSStatusItemSpacing"}).out;
    }
};

TEST_F(VellApplyingSpacingTest, TheSpacingIsAppliedAndTheOwnersOfItemsRestartedButNotTheSystems) {
    const auto dropbox = itemBeforeVell("Dropbox");
    const auto clock = itemBeforeVell("Clock");
    ASSERT_TRUE(dropbox && clock) << layoutBeforeVell.size();
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;

    ASSERT_EQ(simulator.run({"attach-display", "1280", "720", "--name", "Projector", "--scale", "1"}).status, 0);

    EXPECT_TRUE(waitFor([&] { return systemSpacing() == "20\n"; })) << systemSpacing();
    EXPECT_TRUE(waitFor([&] {
        const auto again = item("Dropbox");
        return again && again->pid != dropbox->pid && again->width == dropbox->width + 4;
    })) << simulator.run({"layout"}).out;
    EXPECT_TRUE(waitFor([&] {
        return logLinesThat([](const std::string& line) {
                   return line.find("applyOffset verification: all ") != std::string::npos;
               }) == 1;
    }));
    EXPECT_EQ(logLinesThat([](const std::string& line) {
                  return line.find("applyOffset leaving ") != std::string::npos &&
                         line.find("(systemOwnedExecutable): ") != std::string::npos &&
                         line.find("com.apple.controlcenter") != std::string::npos;
              }),
              1);
    const auto clockAfter = item("Clock");
    ASSERT_TRUE(clockAfter);
    EXPECT_EQ(clockAfter->pid, clock->pid) << "Control Center is the system's and keeps its process";
}

// Two stored profiles, before the first start of this build: "Desk" with a saved order under an aliased namespace,
// "Sofa" with one already in the current form.
class VellRepairingProfilesOnSimulatorTest : public VellWithDiagnosticLogTest {
protected:
    static constexpr char kDeskFile[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF.json";
    static constexpr char kSofaFile[] = "0E984725-C51C-4BF4-9960-E1C80E27ABA0.json";
    static constexpr char kSofaText[] = R"({"name": "Sofa", "menuBarLayout": {"savedSectionOrder": {"visible":
        ["com.example.mail:Mail"]}, "pinnedHiddenBundleIDs": [], "pinnedAlwaysHiddenBundleIDs": [], "customNames": {}}})";

    VellRepairingProfilesOnSimulatorTest()
        : VellWithDiagnosticLogTest([this](const std::filesystem::path&) { storeProfiles(profilesFolder()); }) {}

    std::filesystem::path profilesFolder() const { return home.path() / "data" / "Vell" / "Profiles"; }
    static void storeProfiles(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        test::writeFile(folder / "profiles.json", R"([
            {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "Desk", "createdAt": "2025-01-31T08:15:00Z",
             "modifiedAt": "2025-01-31T08:15:00Z"},
            {"id": "0E984725-C51C-4BF4-9960-E1C80E27ABA0", "name": "Sofa", "createdAt": "2025-01-31T08:15:00Z",
             "modifiedAt": "2025-01-31T08:15:00Z"}])");
        test::writeFile(folder / kDeskFile, R"({"name": "Desk", "menuBarLayout": {"savedSectionOrder": {"hidden":
            ["at.obdev.littlesnitch.agent:Snitch"]}, "pinnedHiddenBundleIDs": [], "pinnedAlwaysHiddenBundleIDs": [],
            "customNames": {}}})");
        test::writeFile(folder / kSofaFile, kSofaText);
    }
    int linesWith(const std::string& text) const {
        return logLinesThat([&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    int setUpsCompleted() const { return linesWith("setupTask: AppState setup sequence complete"); }
};

// The first start rewrites only the profile whose layout changes and keeps the build; a second start of the same
// build reads no profile: a file damaged in between is neither met nor touched.
TEST_F(VellRepairingProfilesOnSimulatorTest, TheFirstStartOfABuildRepairsTheStoredLayoutsAndASecondLeavesThemAlone) {
    ASSERT_TRUE(waitFor([&] { return setUpsCompleted() == 1; }));
    EXPECT_EQ(linesWith("repairPersistedLayouts: rewrote profile Desk"), 1);
    EXPECT_EQ(linesWith("repairPersistedLayouts: rewrote profile Sofa"), 0);
    EXPECT_EQ(linesWith("repairPersistedLayouts: repaired 1 profile(s)"), 1);
    EXPECT_NE(test::readFile(profilesFolder() / kDeskFile).find("\"at.obdev.littlesnitch:Snitch\""), std::string::npos);
    EXPECT_EQ(test::readFile(profilesFolder() / kSofaFile), kSofaText);
    EXPECT_EQ(defaults({"read", kDomain, "ProfileLayoutRepairBuild"}).out, "1\n");
    ASSERT_EQ(simulator.run({"quit", "com.dravik.Vell"}).status, 0);
    ASSERT_EQ(vell.wait(), 0);

    test::writeFile(profilesFolder() / kDeskFile, "[]");
    const test::ToolProcess again(kVellExecutable, {}, vellEnvironment());
    ASSERT_TRUE(waitFor([&] { return setUpsCompleted() == 2; }));
    EXPECT_EQ(linesWith("repairPersistedLayouts"), 2);
    EXPECT_EQ(test::readFile(profilesFolder() / kDeskFile), "[]");
    EXPECT_EQ(test::readFile(profilesFolder() / kSofaFile), kSofaText);
}

// Dropbox's item starts in the hidden section; the person finds it by typing, names it and chooses it.
class VellSearchingForAnItemOnSimulatorTest : public VellSearchingOnSimulatorTest {
protected:
    static constexpr char kFoundOwner[] = "com.getdropbox.dropbox";
    static constexpr int kMenuLevel = 101;
    // Below the search bar and the list's padding, the middle of the first row.
    static constexpr double kFirstRowCentre = 87;

    bool isMenuOpen() {
        const std::vector<ListedWindow> windows = parseWindows(simulator.run({"windows"}).out);
        return std::any_of(windows.begin(), windows.end(), [](const ListedWindow& window) {
            return window.bundleIdentifier == kFoundOwner && window.level == kMenuLevel;
        });
    }
    std::string customNames() { return defaults({"read", kDomain, "MenuBarItemCustomNames"}).out; }
    Screenshot look() {
        return Screenshot(simulator.wholeDisplay());
    }

};

TEST_F(VellSearchingForAnItemOnSimulatorTest, TypingSelectsTheBestItemWhichTheyRenameAndADoubleClickOnItsRowShowsAndClicksIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    const std::optional<ListedWindow> panel = openSearchPanel();
    ASSERT_TRUE(panel);
    const Point firstRow{panel->frame.minX() + 100, panel->frame.minY() + kFirstRowCentre};

    ASSERT_EQ(simulator.run({"type", "drop"}).status, 0);
    ASSERT_EQ(simulator.run({"key", "14", "--modifiers", "cmd"}).status, 0);
    // The new name still matches the query: the list is rebuilt from the query whenever the item cache changes,
    // as it may at any moment after the panel opens, and a name that no longer matches would leave it.
    ASSERT_EQ(simulator.run({"type", "DropBox"}).status, 0);
    ASSERT_EQ(simulator.run({"key", "36"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return customNames().find("\"com.getdropbox.dropbox:Dropbox\" = DropBox") != std::string::npos; }))
        << customNames();

    // The panel shows the ended rename a frame after the name is stored, as any window draws a change.
    Screenshot::Colour selected{};
    EXPECT_TRUE(waitFor([&] {
        selected = look().at(firstRow);
        return selected[2] > selected[0] + 40;
    })) << "the selected row on the accent colour, not a pale panel: " << selected[0] << "," << selected[1] << ","
        << selected[2];

    const std::string x = std::to_string(static_cast<int>(firstRow.x));
    const std::string y = std::to_string(static_cast<int>(firstRow.y));
    ASSERT_EQ(simulator.run({"click", x, y, "--count", "2"}).status, 0);
    EXPECT_TRUE(waitFor([&] { return !searchPanel().has_value(); })) << simulator.run({"windows"}).out;
    EXPECT_TRUE(waitFor([&] { return isMenuOpen(); })) << simulator.run({"windows"}).out << simulator.run({"layout"}).out;
}

// Vell started for the first time on a MacBook Pro, in a fresh home, without any permission: it opens the
// "Permissions" window on the feature tour, which the person goes through with Return into the permissions step.
class VellOnboardingOnSimulatorTest : public VellOnSimulatorTest {
protected:
    VellOnboardingOnSimulatorTest() : VellOnSimulatorTest({}, "macbook-pro-14.json") {}

    std::optional<ListedWindow> permissionsWindow() {
        for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kDomain && window.title == "Permissions" && window.hasImage) return window;
        }
        return std::nullopt;
    }
    Screenshot look() {
        return Screenshot(simulator.wholeDisplay());
    }
    // The person presses Return, once the tour's guard against a double press has passed.
    void pressReturn() {
        std::this_thread::sleep_for(600ms);
        ASSERT_EQ(simulator.run({"key", "36"}).status, 0);
    }

};

TEST_F(VellOnboardingOnSimulatorTest, TheTourLeadsToThePermissionsStepWhoseCompletionIsStoredAndNotShownAgain) {
    ASSERT_TRUE(waitFor([&] { return permissionsWindow().has_value(); })) << simulator.run({"windows"}).out;
    const Rect frame = permissionsWindow()->frame;
    EXPECT_EQ(frame.size.width, 608);
    EXPECT_EQ(frame.size.height, 480);

    // Where a person sees each step: the first page dot, under the slide's picture, shows once the welcome slide
    // is left; the permissions step's continue button spans its bottom row, where the tour has only background.
    const Point firstPageDot{frame.midX() - 39, frame.minY() + 19 + 272 + 2 + 9};
    const Point bottomRowStart{frame.minX() + 60, frame.maxY() - 24 - 18};
    const Screenshot welcome = look();
    pressReturn();
    EXPECT_TRUE(waitFor([&] { return look().at(firstPageDot) != welcome.at(firstPageDot); })) << "a feature slide";
    pressReturn();
    ASSERT_TRUE(waitFor([&] { return look().at(bottomRowStart) != welcome.at(bottomRowStart); }))
        << "the permissions step";
    ASSERT_EQ(defaults({"read", kDomain, "hasSeenOnboarding"}).status, 1) << "nothing stored during the tour";

    ASSERT_EQ(simulator.run({"grant", "accessibility", kDomain}).status, 0);
    // The continue button waits for the permission's polling to see the grant.
    const std::string x = std::to_string(static_cast<int>(bottomRowStart.x));
    const std::string y = std::to_string(static_cast<int>(bottomRowStart.y));
    EXPECT_TRUE(waitFor([&] {
        simulator.run({"click", x, y});
        std::this_thread::sleep_for(300ms);
        return !permissionsWindow().has_value();
    })) << simulator.run({"windows"}).out;
    EXPECT_EQ(defaults({"read", kDomain, "hasSeenOnboarding"}).out, "1\n");
    EXPECT_EQ(defaults({"read", kDomain, "hasCompletedFirstLaunch"}).out, "1\n");
    EXPECT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible").has_value(); })) << "Vell sets itself up";

    ASSERT_EQ(simulator.run({"quit", kDomain}).status, 0);
    ASSERT_EQ(vell.wait(), 0);
    const test::ToolProcess again(kVellExecutable, {}, vellEnvironment());
    ASSERT_TRUE(waitFor([&] { return item("Vell.ControlItem.Visible").has_value(); }));
    for (const ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
        EXPECT_FALSE(window.bundleIdentifier == kDomain && window.title == "Permissions") << "no tour the second time";
    }
}

}  // namespace
}  // namespace vell
