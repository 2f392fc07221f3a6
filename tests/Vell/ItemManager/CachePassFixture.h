#pragma once

#include "Platform/Notifications/NotificationCenter.h"
#include "Simulator/Service/Scenario.h"
#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/CachePassSettling.h"
#include "tests/Vell/ItemManager/ItemManagerAppState.h"
#include "tests/Vell/Items/EnumerationFixture.h"

#include <chrono>
#include <memory>
#include <optional>

namespace vell::test {

// The default MacBook's menu bar with the application's dividers in it, an item manager owned by the application
// state, and an item service that answers every item with its real owner.
class CachePassTest : public EnumerationTest {
protected:
    void settle() { settleWithCachePasses(time, loop, manager); }
    // No pass is left waiting for the service when the manager goes; a launch's recache keeps its waits after
    // that, and they run out here.
    ~CachePassTest() override {
        settle();
        appState.reset();
        time.advance(std::chrono::seconds(6));
        EnumerationTest::settle();
    }
    CachePassTest() {
        sim::loadScenario(world, sim::parseScenario(sim::defaultScenarioText()));
        installDividers(appState, platform);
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
    std::shared_ptr<AppState> appState = makeItemManagerAppState(platform, notifications, defaults, systemDefaults);
    MenuBarItemManager& manager = appState->itemManager();
};

}  // namespace vell::test
