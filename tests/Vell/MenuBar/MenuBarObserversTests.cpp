/*
 * Drives the menu bar manager through simulated surroundings and checks how it responds to
 * presentation options, application activations, the window list, settings and items asking for
 * attention. A test changes one of these, calls settle() so that the observers run, and then reads
 * the manager's state or its log lines. Time moves only when a test advances it, which lets delays
 * be checked to within ten milliseconds. The second fixture builds on the first and adds one
 * cached item per section. Cases in a loop share one fixture, so each round has to put back what
 * it changed.
 */
#include "Platform/AppKit/Application.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MenuBarObserversTest : public MenuBarTest {
protected:
    MenuBarObserversTest() : MenuBarTest(true) {}

    // Index 1 in the list of states is the hidden section; the always-hidden section is read from
    // index 2 further down.
    bool isHiddenShown() { return states()[1] == kShow; }
    // Shows the hidden section, then another application becomes active `sinceShow` later.
    void showThenActivateOther(Duration sinceShow) {
        section(Name::hidden).show(false);
        // The show is settled before the clock moves, so that `sinceShow` counts from a show
        // already dealt with.
        settle();
        time.advance(sinceShow);
        world.activate(other);
        settle();
    }
    // Whether the hidden section is still shown `early` after the activation, and hidden `late` after it.
    void expectHiddenBetween(Duration early, Duration late) {
        time.advance(early);
        settle();
        EXPECT_TRUE(isHiddenShown()) << "too early";
        // `late` is counted from the activation and not from the first check, so only the rest is
        // added: with 240 ms and 260 ms the clock moves 240 ms and then 20 ms.
        time.advance(late - early);
        settle();
        EXPECT_FALSE(isHiddenShown()) << "too late";
    }

    // Not constant on purpose: one test points it at this application's own process for a while
    // and then puts it back.
    sim::Pid other = launch("com.example.mail");
};

TEST_F(MenuBarObserversTest, OnlyOptionsThatHideTheMenuBarCountAsTheSystemHidingIt) {
    // Any value containing 4 or 8 counts as hidden, whatever else is set: 9 is 8 + 1 and counts,
    // while 3 is 2 + 1 and does not.
    const std::vector<std::pair<std::uint64_t, bool>> cases = {{0, false}, {1, false}, {2, false}, {3, false},
                                                               {4, true},  {8, true},  {12, true}, {9, true}};
    for (const auto& [options, hidden] : cases) {
        SCOPED_TRACE(options);
        world.setPresentationOptions(options);
        settle();
        EXPECT_EQ(manager().isMenuBarHiddenBySystem.get(), hidden);
    }
}

// Smart waits at least 0.25 s, focused-application 0.1 s, and neither sooner than 0.5 s after the last show.
TEST_F(MenuBarObserversTest, AnotherApplicationsActivationHidesTheShownSectionsAfterTheStrategysDelay) {
    struct Case {
        RehideStrategy strategy;
        Duration sinceShow;
        Duration early;
        Duration late;
    };
    // The later of two moments decides. Smart with a show 200 ms old still has 500 - 200 = 300 ms
    // to go, longer than its own 250 ms, so the hiding falls between 290 and 310 ms.
    // Focused-application with a show 450 ms old has only 50 ms left of that half second, so its
    // own 100 ms decides.
    const std::vector<Case> cases = {
        {RehideStrategy::smart, 1s, 240ms, 260ms},
        {RehideStrategy::focusedApp, 1s, 90ms, 110ms},
        {RehideStrategy::smart, 200ms, 290ms, 310ms},
        {RehideStrategy::focusedApp, 450ms, 90ms, 110ms},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(static_cast<int>(each.strategy));
        SCOPED_TRACE(each.sinceShow.count());
        general.rehideStrategy.set(each.strategy);
        showThenActivateOther(each.sinceShow);
        expectHiddenBetween(each.early, each.late);
        // Brings this application to the front again, so that the next round's activation of the
        // other one is a real change.
        world.activate(vellPid());
        settle();
    }
}

TEST_F(MenuBarObserversTest, NoRehideForItsOwnActivationTheTimedStrategyOrAPointerInTheMenuBar) {
    // Each entry sets up one reason not to re-hide. The first redirects `other` to this
    // application, so the helper that activates another application activates this one instead.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"own activation", [&] { other = vellPid(); }},
        {"timed", [&] { general.rehideStrategy.set(RehideStrategy::timed); }},
        {"auto-rehide off", [&] { general.autoRehide.set(false); }},
        {"pointer in the bar", [&] { world.warpPointer({500, 5}); }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        // Kept before arrange() runs, because the first case overwrites `other`.
        const sim::Pid mail = other;
        arrange();
        // A long interval keeps the timed strategy's own re-hide out of the second that is
        // watched.
        general.rehideInterval.set(3600);
        showThenActivateOther(1s);
        // One second is well past the longest delay, 0.25 s, so a re-hide wrongly started would
        // have happened by now.
        time.advance(1s);
        settle();
        EXPECT_TRUE(isHiddenShown());
        // The section is still shown when a case passes. It is hidden by hand and each arrangement
        // undone, or the next case would start with an earlier reason still in force.
        section(Name::hidden).hide();
        other = mail;
        general.rehideStrategy.set(RehideStrategy::smart);
        general.autoRehide.set(true);
        world.warpPointer({500, 500});
        world.activate(vellPid());
        settle();
    }
}

// The person brings another application to the front and, before the re-hide's delay is over, shows the hidden
// items: the activation came before the look and does not end it.
TEST_F(MenuBarObserversTest, AShowWhileTheRehideWaitsOnAnEarlierActivationStands) {
    for (const RehideStrategy strategy : {RehideStrategy::smart, RehideStrategy::focusedApp}) {
        SCOPED_TRACE(static_cast<int>(strategy));
        general.rehideStrategy.set(strategy);
        world.activate(other);
        settle();
        // 50 ms is shorter than both delays, 250 ms and 100 ms, so the show lands while the
        // re-hide is still waiting.
        time.advance(50ms);
        section(Name::hidden).show(false);
        settle();
        time.advance(1s);
        settle();
        EXPECT_TRUE(isHiddenShown());
        section(Name::hidden).hide();
        world.activate(vellPid());
        settle();
    }
}

TEST_F(MenuBarObserversTest, AStrategyChangedWhileTheRehideWaitsCancelsIt) {
    showThenActivateOther(1s);
    // The clock has not moved since the activation, so the re-hide is still waiting here. The
    // second that follows outlasts the delays of both strategies, so neither the old wait nor a
    // new one may hide the section.
    general.rehideStrategy.set(RehideStrategy::focusedApp);
    time.advance(1s);
    settle();
    EXPECT_TRUE(isHiddenShown());
}

TEST_F(MenuBarObserversTest, AManagerGoneWhileItsRehideWaitsLeavesItUndone) {
    showThenActivateOther(1s);
    // Nothing is expected explicitly: the test passes when the delay runs out without the waiting
    // work reaching for a manager that is gone. manager() has nothing to give after this line.
    assembly->setMenuBarManager(nullptr);
    time.advance(1s);
    settle();
}

TEST_F(MenuBarObserversTest, OnlyAWindowCalledSettingsWindowIsTheSettingsWindow) {
    // This local hides the fixture's process of the same name.
    auto other = std::make_shared<AppWindow>("PermissionsWindow");
    auto settingsWindow = std::make_shared<AppWindow>("SettingsWindow");
    Application::shared().windows.set({other});
    settle();
    EXPECT_EQ(manager().settingsWindow.get(), nullptr);
    // The window sought is second in the list, so taking simply the first window would fail here.
    Application::shared().windows.set({other, settingsWindow});
    settle();
    EXPECT_EQ(manager().settingsWindow.get(), settingsWindow);
    // An emptied list must also clear the manager's window, not leave the last one in place.
    Application::shared().windows.set({});
    settle();
    EXPECT_EQ(manager().settingsWindow.get(), nullptr);
}

// Turning the setting on forgets an automatic hiding of the application menus while the application has its
// windows shown or keeps its Dock icon; otherwise the menus come back.
TEST_F(MenuBarObserversTest, TurningTheHideDockIconSettingOnForgetsOrEndsAnAutomaticHidingOfTheMenus) {
    struct Case {
        const char* name;
        bool manual;
        ActivationPolicy policy;
        bool stillHiding;
        ActivationPolicy policyAfter;
    };
    // Only a manual hiding outlives the setting being turned on. The activation policy comes out
    // as it went in for all three cases.
    const std::vector<Case> cases = {
        {"manual", true, ActivationPolicy::accessory, true, ActivationPolicy::accessory},
        {"regular", false, ActivationPolicy::regular, false, ActivationPolicy::regular},
        {"accessory", false, ActivationPolicy::accessory, false, ActivationPolicy::accessory},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Switched off first, so that setting it to true below is a change in every round, not
        // just the first.
        general.hideDockIconWhenToggling.set(false);
        manager().isHidingApplicationMenus.set(true);
        manager().isManuallyHidingApplicationMenus.set(each.manual);
        platform.workspace().setActivationPolicy(each.policy);
        settle();
        general.hideDockIconWhenToggling.set(true);
        settle();
        EXPECT_EQ(manager().isHidingApplicationMenus.get(), each.stillHiding);
        EXPECT_EQ(vellPolicy(), each.policyAfter);
    }
}

// Items asking for attention in a concealed section show that section once and are cleared; others are left.
class AttentionTest : public MenuBarObserversTest {
protected:
    AttentionTest() {
        ItemCache cache;
        // One item per section, titled with the section's raw name so that the items can be told
        // apart.
        for (const Name name : kAllMenuBarSectionNames) {
            MenuBarItemFacts facts;
            facts.window.bounds = makeRect(0, 0, 100, 24);
            facts.window.ownerName = "Test";
            facts.window.title = std::string(rawValue(name));
            cache.storage[name] = {MenuBarItem(facts)};
        }
        assembly->itemManager().itemCache.set(cache);
        defaults.set(Defaults::rawValue(Defaults::Key::surfaceItemsSeekingAttention), true);
        settle();
    }

    // front() needs an item to be there; the constructor gives every section one.
    MenuBarItemTag tagIn(Name name) { return assembly->itemManager().itemCache.get().items(name).front().tag; }
    MenuBarItemImageCache& cache() { return assembly->imageCache(); }
    // Replaces the whole set rather than adding to it, so passing an empty set withdraws all
    // requests.
    void seekAttention(std::unordered_set<MenuBarItemTag> tags) {
        cache().tagsSeekingAttention.set(std::move(tags));
        settle();
    }
};

TEST_F(AttentionTest, AnItemOfAHiddenSectionShowsItOnceAndIsCleared) {
    // Reads away the lines logged during setup, so that the next look returns only what the
    // request caused.
    managerLines.sinceLastLook();
    seekAttention({tagIn(Name::hidden)});
    EXPECT_TRUE(isHiddenShown());
    EXPECT_THAT(managerLines.sinceLastLook(), ElementsAre("INFO Surfacing hidden section for an item seeking attention"));
    EXPECT_THAT(cache().tagsSeekingAttention.get(), IsEmpty());

    // The first request was cleared, so the same tag counts as a new one. It is cleared again
    // although the section is already open and no line is logged.
    seekAttention({tagIn(Name::hidden)});
    EXPECT_THAT(managerLines.sinceLastLook(), IsEmpty()) << "an already shown section is not surfaced again";
    EXPECT_THAT(cache().tagsSeekingAttention.get(), IsEmpty());
}

TEST_F(AttentionTest, AnAlwaysHiddenItemShowsTheAlwaysHiddenSection) {
    managerLines.sinceLastLook();
    seekAttention({tagIn(Name::alwaysHidden)});
    EXPECT_EQ(states()[2], kShow);
    EXPECT_THAT(managerLines.sinceLastLook(),
                ElementsAre("INFO Surfacing always-hidden section for an item seeking attention"));
}

TEST_F(AttentionTest, AVisibleItemIsNeitherSurfacedNorCleared) {
    seekAttention({tagIn(Name::visible)});
    EXPECT_FALSE(isHiddenShown());
    // The tag stays in the set, as a visible item has no section to open.
    EXPECT_EQ(cache().tagsSeekingAttention.get().size(), 1u);
}

TEST_F(AttentionTest, ItemsThatAskWhileTheFeatureIsOffOrInZenModeAreNotSurfacedLater) {
    // Each blocker takes true to hold surfacing back and false to allow it again; the first
    // therefore writes the opposite value to the setting.
    const std::vector<std::pair<const char*, std::function<void(bool)>>> blockers = {
        {"setting off",
         [&](bool on) { defaults.set(Defaults::rawValue(Defaults::Key::surfaceItemsSeekingAttention), !on); }},
        {"zen mode", [&](bool on) { on ? manager().engageZenMode() : manager().disengageZenMode(); }},
    };
    for (const auto& [name, block] : blockers) {
        SCOPED_TRACE(name);
        block(true);
        seekAttention({tagIn(Name::hidden)});
        block(false);
        // The same tag was already in the set while the block held, so it is no new request once
        // the block is lifted.
        seekAttention({tagIn(Name::hidden)});
        EXPECT_FALSE(isHiddenShown());
        EXPECT_EQ(cache().tagsSeekingAttention.get().size(), 1u);
        // Empties the set, so that the next blocker begins with a tag that is new again.
        seekAttention({});
    }
}

}  // namespace
}  // namespace vell::test
