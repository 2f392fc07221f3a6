#pragma once

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Simulator/Service/Scenario.h"
#include "Vell/ItemManager/Cache/CacheAttempt.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/CachePassSettling.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/Items/EnumerationFixture.h"

#include <algorithm>
#include <functional>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::test {

// The default MacBook's menu bar with the application's dividers in it, an item manager with what surrounds it in
// the application, and an item service that answers every item with its real owner.
class CachePassTest : public EnumerationTest {
protected:
    void settle() { settleWithCachePasses(time, loop, manager); }
    // No pass is left waiting for the service when the manager goes; a launch's recache keeps its waits after
    // that, and they run out here.
    ~CachePassTest() override {
        settle();
        managers.reset();
        time.advance(std::chrono::seconds(6));
        EnumerationTest::settle();
    }
    CachePassTest() : CachePassTest(nullptr) {}
    // With the item manager `makeManager` makes over the test's platform, reader, settings and defaults.
    explicit CachePassTest(const ItemManagerMaker& makeManager)
        : managers(std::make_unique<ItemManagerAssembly>(ItemManagerAssembly::Parts{
              platform, reader, notifications, defaults, systemDefaults, DiagLog("MenuBarItemManager"), makeManager})) {
        sim::loadScenario(world, sim::parseScenario(sim::defaultScenarioText()));
        managers->installDividers();
        settle();
        answerEveryItem();
        manager.useCollaborators(managers->sharedCollaborators());
        logLines.sinceLastLook();
    }

    void pass(CacheOptions options = {.resolveSourcePID = true}, std::optional<std::int64_t> token = std::nullopt,
              std::shared_ptr<CacheAttempt> attempt = nullptr) {
        finish(manager.cacheItemsRegardless(std::nullopt, options, token, std::move(attempt)));
        settle();
    }
    // A pass run as a task of its own, so the test can act while it is suspended.
    TaskHandle<void> startPass(CacheOptions options = {.resolveSourcePID = true},
                               std::optional<std::int64_t> token = std::nullopt,
                               std::shared_ptr<CacheAttempt> attempt = nullptr) {
        return startTask(loop, manager.cacheItemsRegardless(std::nullopt, options, token, std::move(attempt)));
    }
    void holdGate() { ASSERT_TRUE(finish(manager.cachePipeline().enterGate())); }
    void releaseGate() { finish(manager.cachePipeline().releaseGate()); }
    // The menu-bar window list answers nothing for its next `times` calls.
    void emptyWindowLists(int times) {
        world.faults().arm({.call = "windowServer.processMenuBarWindowList",
                            .kind = sim::FaultKind::missingValue,
                            .times = times});
    }
    void recordMove() { manager.moves().setLastMoveForTesting(ContinuousClock::now()); }
    // Records a move `delay` from now, while whatever runs then is suspended.
    void recordMoveAfter(Duration delay) {
        delayedMove_ = startTask(loop, moveAfter(*this, delay));
    }
    static Task<void> moveAfter(CachePassTest& test, Duration delay) {
        co_await sleep(delay);
        test.recordMove();
    }
    std::size_t cachedItemCount() const { return manager.itemCache.get().managedItems().size(); }
    WindowID dividerWindow(MenuBarSectionName name) const {
        return managers->menuBarManager()->section(name)->controlItem().window.get().value_or(0);
    }
    static std::size_t count(const std::vector<std::string>& lines, std::string_view line) {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    CategoryLogLines logLines{"MenuBarItemManager"};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    std::unique_ptr<ItemManagerAssembly> managers;
    MenuBarItemManager& manager = managers->itemManager();

private:
    TaskHandle<void> delayedMove_;
};


}  // namespace vell::test
