#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Cache passes of an item manager whose dividers stand in the menu bar of a vell-sim of the test's own, with the
// real Pellis launched on demand through the plumbing from this test's bundle when a pass asks for owners.

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kServiceBundleIdentifier = "com.dravik.Vell.Pellis";

class CachePassPellisTest : public ServiceClientFixture {
protected:
    CachePassPellisTest() : ServiceClientFixture("MenuBarItemManager") {
        home().setEnvironment("VELL_SIM_SOCKET", simulator.socket().string());
        control.call("control.setAccessibilityTrusted",
                     {{"bundleIdentifier", kServiceBundleIdentifier}, {"trusted", true}});
        managers->installDividers();
        manager.useCollaborators(managers->sharedCollaborators());
        time.runUntilIdle();
    }
    // A pass may leave the application menus' second activation a few milliseconds away; it finishes before the
    // loop goes, so that its frame is not left suspended.
    ~CachePassPellisTest() override {
        time.advance(std::chrono::milliseconds(100));
        waitUntil([&] { return !manager.cachePipeline().isGateHeld(); });
    }

    void pass(bool resolveSourcePID) {
        finish(manager.cacheItemsRegardless(std::nullopt, CacheOptions{.resolveSourcePID = resolveSourcePID}));
    }

    // The pid of the running application with the bundle identifier, if it runs.
    std::optional<ProcessID> pidOf(const std::string& bundleIdentifier) const {
        for (const auto& application : control.call("workspace.runningApplications").result) {
            if (application.value("bundleIdentifier", nlohmann::json()) == bundleIdentifier) {
                return application.at("pid").get<ProcessID>();
            }
        }
        return std::nullopt;
    }
    MenuBarItem cachedItemTitled(const std::string& title) const {
        for (const MenuBarItem& item : manager.itemCache.get().managedItems()) {
            if (item.title == title) return item;
        }
        throw std::runtime_error("no cached item " + title);
    }

    sim::test::SimulatorProcess simulator;
    SimulatedPlatform platform{simulator.connectAsVell(&loop)};
    PlatformBinding binding{platform};
    sim::Link& control = platform.link();
    CategoryLogLines logLines{"MenuBarItemManager"};
    UserDefaults defaults{"com.dravik.Vell", PreferencesHost::current};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
    std::unique_ptr<ItemManagerAssembly> managers = std::make_unique<ItemManagerAssembly>(
        ItemManagerAssembly::Parts{platform, reader, notifications, defaults, systemDefaults});
    MenuBarItemManager& manager = managers->itemManager();
};

// A fast pass reads the bar without the service and, knowing no owner, keeps the stored order as it is; a full
// pass launches the service, which names the application really behind each item, Control Center's hosted ones
// included, and the order is saved.
TEST_F(CachePassPellisTest, OnlyAFullPassLaunchesTheServiceAndItsOwnersLetTheOrderBeSaved) {
    pass(false);
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    EXPECT_FALSE(pidOf(kServiceBundleIdentifier));
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("INFO saveSectionOrder: skipping, ")));
    EXPECT_FALSE(defaults.value("MenuBarItemManager.savedSectionOrder"));

    pass(true);
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 2);
    EXPECT_TRUE(pidOf(kServiceBundleIdentifier));
    EXPECT_EQ(cachedItemTitled("Item-0").sourcePID, pidOf("com.apple.Music"));
    EXPECT_EQ(cachedItemTitled("Item-1").sourcePID, pidOf("com.apple.weather"));
    for (const MenuBarItem& item : manager.itemCache.get().managedItems()) {
        EXPECT_TRUE(item.sourcePID) << item.title.value_or("");
    }
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("INFO Saved section order changed: ")));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("saveSectionOrder: skipping"))));
    EXPECT_TRUE(defaults.value("MenuBarItemManager.savedSectionOrder"));
}

// After a pass without owners, the items Control Center shows for others have no known source: a menu window of
// Music, whose item Control Center shows in the hidden section, shown here, is found only by asking the real service whom
// those items belong to.
TEST_F(CachePassPellisTest, TheMenuOpenCheckAsksTheServiceForTheOwnersOfHostedItems) {
    managers->menuBarManager()->section(MenuBarSectionName::hidden)->show(false);
    time.runUntilIdle();
    pass(false);
    EXPECT_FALSE(finish(manager.isAnyItemMenuOpen()));
    const auto music = pidOf("com.apple.Music");
    ASSERT_TRUE(music);
    control.call("control.openWindow",
                 {{"pid", *music},
                  {"window", {{"title", ""}, {"bounds", {1200, 40, 200, 200}}, {"level", 101}}}});
    time.advance(std::chrono::seconds(1));
    logLines.sinceLastLook();

    EXPECT_TRUE(finish(manager.isAnyItemMenuOpen()));
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("DEBUG Menu open check: precise fallback resolving ")));
}

}  // namespace
}  // namespace vell::test
