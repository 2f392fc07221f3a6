#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanel.h"

#include "tests/Vell/MenuBar/Appearance/Views/OverlayPanelFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::Configuration;

// A panel of the test's own over the MacBook's screen, reading the application menus' frame from a script: each
// fresh reading takes the next frame of the script (the last one once it runs out) and is timed; a cached reading
// takes the last frame read.
class OverlayPanelReadingsTest : public test::OverlayPanelTest {
protected:
    std::unique_ptr<MenuBarOverlayPanel> scriptedPanel() {
        handOverHost();
        auto panel = std::make_unique<MenuBarOverlayPanel>(
            MenuBarOverlayPanel::Dependencies{manager, bridging, platform.windowServer(), host, &platform.workspace(),
                                              &platform.screens(),
                                              [this](const Screen&, bool bypassingCache) { return read(bypassingCache); }},
            screenOf(builtIn));
        published = 0;
        watching = panel->applicationMenuFrame.observe([this](const std::optional<Rect>&) { ++published; });
        return panel;
    }
    std::optional<Rect> read(bool bypassingCache) {
        if (!bypassingCache || script.empty()) return lastRead;
        lastRead = script[std::min(freshReadings.size(), script.size() - 1)];
        freshReadings.push_back(elapsed);
        return lastRead;
    }
    void passTimed(Duration span) {
        for (Duration passed{0}; passed < span; passed += kStep) {
            settleOverlays();
            elapsed += kStep;
            time.advance(kStep);
        }
        settleOverlays();
    }

    const Bridging bridging{platform.windowServer()};
    std::vector<std::optional<Rect>> script;
    std::optional<Rect> lastRead;
    std::vector<Duration> freshReadings;
    Duration elapsed{0};
    int published = 0;
    Subscription watching;
};

const Rect kMenus = makeRect(0, 0, 300, 37);
const Rect kWiderMenus = makeRect(0, 0, 340, 37);

struct PollingCase {
    const char* what;
    std::vector<std::optional<Rect>> readings;
    int publications;
    std::vector<Duration> readingTimes;
};

// A steady frame is published once and the refresh ends at its fourth reading; a frame changing once is published
// twice; readings that find nothing follow one another at once, ten of them, publishing nothing.
TEST_F(OverlayPanelReadingsTest, ARefreshReadsUntilThreeReadingsAgreeOrTenAreMade) {
    const PollingCase cases[] = {
        {"steady", {kMenus}, 1, {0ms, 100ms, 200ms, 300ms}},
        {"changing once", {kMenus, kWiderMenus}, 2, {0ms, 100ms, 200ms, 300ms, 400ms}},
        {"nothing", {std::nullopt}, 0, std::vector<Duration>(10, 0ms)},
        {"found late", {std::nullopt, std::nullopt, kMenus}, 1, {0ms, 0ms, 0ms, 100ms, 200ms, 300ms}},
        {"never settling",
         {makeRect(0, 0, 1, 37), makeRect(0, 0, 2, 37), makeRect(0, 0, 3, 37), makeRect(0, 0, 4, 37),
          makeRect(0, 0, 5, 37), makeRect(0, 0, 6, 37), makeRect(0, 0, 7, 37), makeRect(0, 0, 8, 37),
          makeRect(0, 0, 9, 37), makeRect(0, 0, 10, 37), makeRect(0, 0, 11, 37)},
         10,
         {0ms, 100ms, 200ms, 300ms, 400ms, 500ms, 600ms, 700ms, 800ms, 900ms}},
    };
    for (const PollingCase& polling : cases) {
        script = polling.readings;
        const auto panel = scriptedPanel();
        passTimed(200ms);
        freshReadings.clear();
        published = 0;
        elapsed = Duration{0};
        panel->refreshApplicationMenuFrame();
        passTimed(2s);
        EXPECT_EQ(published, polling.publications) << polling.what;
        EXPECT_EQ(freshReadings, polling.readingTimes) << polling.what;
    }
}

// Each property's first change after set-up refreshes nothing; a later one refreshes; a second change 50 ms after
// one ends the refresh it started after its first reading.
TEST_F(OverlayPanelReadingsTest, TheFirstChangeOfTheApplicationInFrontIsIgnoredAndANewOneCancelsTheLast) {
    script = {kMenus};
    const auto panel = scriptedPanel();
    const sim::Pid first = launch("com.example.first");
    const sim::Pid second = launch("com.example.second");
    passTimed(200ms);
    freshReadings.clear();
    world.activate(first);
    passTimed(1s);
    EXPECT_THAT(freshReadings, IsEmpty()) << "the first change";

    elapsed = Duration{0};
    world.activate(second);
    passTimed(50ms);
    world.activate(first);
    passTimed(1s);
    EXPECT_THAT(freshReadings, ElementsAre(0ms, 50ms, 150ms, 250ms, 350ms))
        << "the first refresh's one reading, then the second's four";
}

// Only the main screen's panel reads past its first reading.
TEST_F(OverlayPanelReadingsTest, APanelOffTheMainScreenStopsAfterItsFirstReading) {
    const DisplayID external = world.attachDisplay(plainDisplay(1000));
    settleOverlays();
    script = {kMenus, kWiderMenus};
    handOverHost();
    MenuBarOverlayPanel panel(MenuBarOverlayPanel::Dependencies{manager, bridging, platform.windowServer(), host,
                                                                &platform.workspace(), &platform.screens(),
                                                                [this](const Screen&, bool fresh) { return read(fresh); }},
                              screenOf(external));
    passTimed(200ms);
    freshReadings.clear();
    elapsed = Duration{0};
    panel.refreshApplicationMenuFrame();
    passTimed(1s);
    EXPECT_THAT(freshReadings, ElementsAre(0ms));
}

// The MacBook with a second Space: the panel shown on the first.
class OverlayPanelSpacesTest : public test::OverlayPanelTest {
protected:
    const SpaceID first = world.activeSpace();
    const SpaceID second = world.addSpace(builtIn, sim::SpaceKind::ordinary);

    // The Space switched, and the notification of it handed to the panels before time goes on.
    void switchTo(SpaceID space) {
        world.switchSpace(builtIn, space);
        settleOverlays();
    }
    // When show requests came, in steps of the fixture's, after the start.
    std::vector<Duration> showRequestsOver(MenuBarOverlayPanel& panel, Duration span,
                                           const std::function<void(Duration)>& at = {}) {
        std::vector<Duration> requests;
        Duration elapsed{0};
        const Subscription watching = panel.needsShow.observe([&](bool needed) {
            if (needed) requests.push_back(elapsed);
        });
        while (elapsed <= span) {
            if (at) at(elapsed);
            elapsed += kStep;
            time.advance(kStep);
            settleOverlays();
        }
        return requests;
    }
};

// A Space change shows the panel 0.1 s after it and again 1.5 s later, re-homing it onto the Space the display
// shows; a change within that time starts both again.
TEST_F(OverlayPanelSpacesTest, ASpaceChangeShowsThePanelAtOnceAndAgainLaterOnTheNewSpace) {
    MenuBarOverlayPanel& panel = shownDefaultPanel();
    pass(200ms);
    panel.setMissionControlActive(true);
    const auto requests = showRequestsOver(panel, 2500ms, [&](Duration at) {
        if (at == 0ms) switchTo(second);
        if (at == 200ms) {
            EXPECT_EQ(world.spacesOfWindow(panel.windowNumber()), std::vector<SpaceID>{second}) << "re-homed";
            EXPECT_FALSE(panel.isMissionControlActive.get());
        }
        if (at == 500ms) switchTo(first);
    });
    EXPECT_THAT(requests, ElementsAre(100ms, 600ms, 2100ms));
    EXPECT_EQ(world.spacesOfWindow(panel.windowNumber()), std::vector<SpaceID>{first});
    EXPECT_TRUE(panel.isOnActiveSpace.get());
}

// On its Space, a release of the mouse updates the application menus' frame once a burst is over; off it, none.
TEST_F(OverlayPanelSpacesTest, ClicksUpdateThePanelOnlyWhileItIsOnTheActiveSpace) {
    MenuBarOverlayPanel& panel = shownDefaultPanel();
    pass(200ms);
    std::vector<Duration> updates;
    Duration elapsed{0};
    const Subscription watching = panel.updateFlags.observe([&](const MenuBarOverlayPanel::UpdateFlags& flags) {
        if (!flags.empty()) updates.push_back(elapsed);
    });
    while (elapsed <= 300ms) {
        if (elapsed == 0ms || elapsed == 30ms) leftMouseUps.send({});
        elapsed += kStep;
        time.advance(kStep);
        settleOverlays();
    }
    EXPECT_THAT(updates, ElementsAre(80ms)) << "50 ms after the burst's last";

    // Without a menu bar to show over, the panel stays behind on the first Space; leaving the active Space is told
    // like arriving on it.
    menuBarShown = false;
    switchTo(second);
    ASSERT_FALSE(panel.isOnActiveSpace.get());
    pass(200ms);
    updates.clear();
    for (elapsed = Duration{0}; elapsed <= 90ms; elapsed += kStep) {
        leftMouseUps.send({});
        time.advance(kStep);
        settleOverlays();
    }
    EXPECT_THAT(updates, IsEmpty());
}

// Every minute: on the active Space an update; off it and stranded, a show.
TEST_F(OverlayPanelSpacesTest, ThePeriodicCheckUpdatesOnTheActiveSpaceAndShowsAStrandedPanel) {
    MenuBarOverlayPanel& panel = shownDefaultPanel();
    pass(200ms);
    int updates = 0;
    const Subscription watching = panel.updateFlags.observe([&](const MenuBarOverlayPanel::UpdateFlags& flags) {
        if (!flags.empty()) ++updates;
    });
    panel.periodicCheck();
    EXPECT_EQ(updates, 1);

    int requests = 0;
    const Subscription showing = panel.needsShow.observe([&](bool needed) { requests += needed ? 1 : 0; });
    switchTo(second);
    ASSERT_TRUE(panel.isStranded());
    panel.periodicCheck();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(updates, 1);
}

}  // namespace
}  // namespace vell
