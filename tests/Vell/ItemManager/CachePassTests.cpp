#include "Platform/Notifications/NotificationCenter.h"
#include "Simulator/Service/Scenario.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/App/AppState.h"
#include "Vell/ItemManager/CacheActor.h"
#include "Vell/ItemManager/CacheGate.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Settings/HotkeysSettings.h"
#include "tests/Vell/ItemManager/CachePassSettling.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Items/EnumerationFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The default MacBook's menu bar with the application's dividers in it, an item manager owned by the application
// state, and an item service that answers every item with its real owner.
class CachePassTest : public EnumerationTest {
protected:
    void settle() { settleWithCachePasses(time, loop, manager); }
    // No pass is left waiting for the service when the manager goes.
    ~CachePassTest() override { settle(); }
    CachePassTest() {
        sim::loadScenario(world, sim::parseScenario(sim::defaultScenarioText()));
        appState->setMenuBarManager(std::make_unique<MenuBarManager>(
            ControlItem::Dependencies{platform.statusBar(), platform.statusItemDefaults(), platform.screens(),
                                      general, advanced, Bridging(platform.windowServer()), platform.workspace(),
                                      Constants::main(), "Vell"},
            hotkeys));
        hotkeys.performSetup(appState);
        appState->menuBarManager()->performSetup(appState);
        settle();
        answerEveryItem();
        manager.appState.set(appState.get());
        logLines.sinceLastLook();
    }

    void pass(CacheOptions options = {.resolveSourcePID = true}, std::optional<std::int64_t> token = std::nullopt) {
        finish(manager.cacheItemsRegardless(std::nullopt, options, token));
    }
    std::size_t cachedItemCount() const { return manager.itemCache.get().managedItems().size(); }
    WindowID dividerWindow(MenuBarSectionName name) const {
        return appState->menuBarManager()->section(name)->controlItem().window.get().value_or(0);
    }

    CategoryLogLines logLines{"MenuBarItemManager"};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    GeneralSettings general{notifications, defaults};
    AdvancedSettings advanced{notifications, defaults};
    HotkeysSettings hotkeys{platform.hotKeys(), defaults};
    std::shared_ptr<AppState> appState =
        std::make_shared<AppState>(std::make_unique<MenuBarItemSpacingManager>(systemDefaults),
                                   std::make_unique<MenuBarItemManager>(defaults), std::make_unique<ProfileManager>());
    MenuBarItemManager& manager = appState->itemManager();
};

TEST_F(CachePassTest, APassPublishesTheItemsBetweenTheDividersAndSavesTheirOrder) {
    pass();

    const ItemCache& cache = manager.itemCache.get();
    ASSERT_TRUE(cache.displayID);
    EXPECT_EQ(manager.completedCacheCycles.get(), 1);
    EXPECT_THAT(cache.items(MenuBarSectionName::visible), Not(IsEmpty()));
    EXPECT_THAT(cache.items(MenuBarSectionName::hidden), Not(IsEmpty()));
    for (const MenuBarItem& item : cache.managedItems()) {
        EXPECT_NE(item.windowID, dividerWindow(MenuBarSectionName::hidden));
        EXPECT_NE(item.windowID, dividerWindow(MenuBarSectionName::alwaysHidden));
    }
    ASSERT_TRUE(manager.savedSectionOrder.get().contains("visible"));
    EXPECT_TRUE(defaults.value("MenuBarItemManager.savedSectionOrder"));
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("INFO Saved section order changed: ")));
    EXPECT_EQ(manager.cacheActor->cachedItemWindowIDs.size(), world.statusItems().size());
}

TEST_F(CachePassTest, APassSkipsItselfAfterAMoveWhileDraggingAndBehindAnotherPassAndStillResumesItsWaiter) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"move", [&] { manager.lastMoveOperationTimestamp.set(ContinuousClock::now() - std::chrono::seconds(1)); },
         "DEBUG Skipping menu bar item cache due to recent item movement"},
        {"drag", [&] { appState->isDraggingMenuBarItem.set(true); },
         "DEBUG Skipping menu bar item cache: user is cmd-dragging"},
        {"gate", [&] { manager.cacheGate->tryEnter(); },
         "DEBUG cacheItemsRegardless: serial cache operation already in progress, skipping"},
    };
    for (const auto& c : cases) {
        c.arrange();
        std::int64_t token = 0;
        bool resumed = false;
        auto wait = [&]() -> Task<void> {
            co_await withContinuation<void>(
                [&](Continuation<void> continuation) { token = manager.addBackgroundCacheWaiter(continuation); });
            resumed = true;
        };
        auto waiter = startTask(loop, wait());
        time.runUntilIdle();
        pass({.resolveSourcePID = true}, token);
        time.runUntilIdle();
        EXPECT_EQ(manager.completedCacheCycles.get(), 0) << c.name;
        EXPECT_TRUE(resumed) << c.name;
        EXPECT_THAT(logLines.sinceLastLook(), Contains(c.line)) << c.name;
        manager.lastMoveOperationTimestamp.set(std::nullopt);
        appState->isDraggingMenuBarItem.set(false);
        manager.cacheGate->leave();
    }
    manager.lastMoveOperationTimestamp.set(ContinuousClock::now() - std::chrono::seconds(1));
    pass({.skipRecentMoveCheck = true});
    EXPECT_EQ(manager.completedCacheCycles.get(), 1);
}

TEST_F(CachePassTest, WithoutDividersTheLastCacheStaysAndLookupsBackOff) {
    pass();
    const ItemCache published = manager.itemCache.get();
    appState->setMenuBarManager(nullptr);

    for (int failure = 1; failure <= 3; ++failure) pass();

    EXPECT_EQ(manager.itemCache.get(), published);
    EXPECT_EQ(manager.completedCacheCycles.get(), 1);
    EXPECT_EQ(manager.controlItemLookupFailureStreak.get(), 3);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(HasSubstr("cacheItemsRegardless: control items not found, keeping the last cache")));

    sim::StatusItemDescription description;
    description.autosaveName = "New";
    world.createStatusItem(world.processWithBundleIdentifier("com.apple.controlcenter")->pid, description);
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "backing off for 6 s after the third failure";
    time.advance(std::chrono::seconds(6));
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("cacheItemsIfNeeded: window IDs changed (")));
}

TEST_F(CachePassTest, APassIsStartedOnlyWhenTheItemWindowsChanged) {
    pass();
    logLines.sinceLastLook();

    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());

    const auto count = manager.cacheActor->cachedItemWindowIDs.size();
    sim::StatusItemDescription description;
    description.autosaveName = "New";
    world.createStatusItem(world.processWithBundleIdentifier("com.apple.controlcenter")->pid, description);
    finish(manager.cacheItemsIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG cacheItemsIfNeeded: window IDs changed (" + std::to_string(count) + " cached vs " +
                         std::to_string(count + 1) + " current), triggering recache"));
    EXPECT_EQ(manager.completedCacheCycles.get(), 2);
}

TEST_F(CachePassTest, RecentMovesCountUpToTheirBoundInclusive) {
    EXPECT_FALSE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
    manager.lastMoveOperationTimestamp.set(ContinuousClock::now() - std::chrono::seconds(1));
    EXPECT_TRUE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
    manager.lastMoveOperationTimestamp.set(ContinuousClock::now() - std::chrono::milliseconds(1001));
    EXPECT_FALSE(manager.hasRecentMoveOperation(std::chrono::seconds(1)));
}

}  // namespace
}  // namespace vell::test
