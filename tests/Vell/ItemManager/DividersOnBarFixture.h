#pragma once

#include "Simulator/Service/Scenario.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/CachePassSettling.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/ItemManager/ReportLog.h"
#include "tests/Vell/Items/EnumerationFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// How a fixture of the bar makes what surrounds its item manager from the test's parts, puts the sections'
// dividers on the bar and hands the manager what its start would. The test assembly's forms are here; the
// application's own tests give the application state's.
template <class Managers>
struct BarManagers;

template <>
struct BarManagers<ItemManagerAssembly> {
    static std::shared_ptr<ItemManagerAssembly> make(ItemManagerAssembly::Parts parts) {
        return std::make_shared<ItemManagerAssembly>(std::move(parts));
    }
    static void installDividers(const std::shared_ptr<ItemManagerAssembly>& managers, Platform&) {
        managers->installDividers();
    }
    static std::shared_ptr<const MenuBarItemManager::Collaborators> collaborators(ItemManagerAssembly& managers) {
        return managers.sharedCollaborators();
    }
};

// The default MacBook's menu bar with the application's three control items on it, an item manager owned by
// `managers` (the test assembly, or the application state for the application's own tests), and an item service
// that answers every item with its real owner.
template <class Managers>
class DividersOnBarTestOver : public EnumerationTest {
protected:
    DividersOnBarTestOver() : DividersOnBarTestOver(nullptr) {}
    // With the item manager `makeManager` makes, where the managers take one.
    explicit DividersOnBarTestOver(ItemManagerMaker makeManager)
        : managers(BarManagers<Managers>::make({platform, reader, notifications, defaults, systemDefaults,
                                                reportLog.log(), std::move(makeManager)})) {
        sim::loadScenario(world, sim::parseScenario(sim::defaultScenarioText()));
        // Sections a test shows stay shown however long it runs.
        managers->settings().general().autoRehide.set(false);
        BarManagers<Managers>::installDividers(managers, platform);
        settle();
        answerEveryItem();
        manager.useCollaborators(BarManagers<Managers>::collaborators(*managers));
        // As the manager's set-up asks it: whether the always-hidden section is on is the setting's to say.
        manager.setAlwaysHiddenSectionEnabledQuery(
            [&advanced = managers->settings().advanced()] { return advanced.enableAlwaysHiddenSection.get(); });
        logLines.sinceLastLook();
    }
    // No pass is left waiting for the service or the cache gate when the manager goes (unless the test ended it
    // first); a launch's recache keeps its waits after that, and they run out here.
    ~DividersOnBarTestOver() override {
        if (managers) settle();
        managers.reset();
        time.advance(std::chrono::seconds(6));
        EnumerationTest::settle();
    }

    void settle() { settleWithCachePasses(time, loop, manager); }
    WindowID dividerWindow(MenuBarSectionName name) const {
        return managers->menuBarManager()->section(name)->controlItem().window.get().value_or(0);
    }
    // A fresh reading of the active menu bar, with source processes.
    std::vector<MenuBarItem> reading() {
        answerEveryItem();
        return enumerate().items;
    }
    static MenuBarItem itemOf(const std::vector<MenuBarItem>& items, WindowID window) {
        const auto found = std::find_if(items.begin(), items.end(), [&](const MenuBarItem& item) { return item.windowID == window; });
        EXPECT_NE(found, items.end()) << "window " << window;
        return found == items.end() ? MenuBarItem{MenuBarItemFacts{}} : *found;
    }
    static bool holds(const std::vector<MenuBarItem>& items, WindowID window) {
        return std::any_of(items.begin(), items.end(), [&](const MenuBarItem& item) { return item.windowID == window; });
    }
    // A status item of the application's own process outside its control items; its window.
    WindowID plantOwnWindow(const std::string& autosaveName) {
        sim::StatusItemDescription description;
        description.autosaveName = autosaveName;
        const sim::StatusItemID id = world.createStatusItem(vellPid(), description);
        settle();
        return world.statusItem(id)->window;
    }
    // The pair of a fresh reading, found by the control items' windows.
    ControlItemPair livePair() {
        auto items = reading();
        auto pair = ControlItemPair::identify(reader, items, dividerWindow(MenuBarSectionName::hidden),
                                              dividerWindow(MenuBarSectionName::alwaysHidden));
        EXPECT_TRUE(pair);
        return *pair;
    }
    // Lifts the item with a Command press and drops it off the bar: the system parks it at x = -1.
    void block(sim::StatusItemID item) {
        const Rect frame = frameOf(item);
        Event press = Event::mouse(EventType::leftMouseDown, {frame.midX(), frame.midY()}, MouseButton::left);
        press.setFlags(EventFlags::command);
        world.post(press, sim::TapLocation::session());
        settle();
        world.post(Event::mouse(EventType::leftMouseUp, {500, 400}, MouseButton::left), sim::TapLocation::session());
        settle();
        ASSERT_DOUBLE_EQ(frameOf(item).minX(), -1);
    }
    // The always-hidden section switched on and every section shown, with chevrons for dividers, so that both
    // dividers stand on the display with a width of their own.
    void showEverySection() {
        advanced.enableAlwaysHiddenSection.set(true);
        advanced.sectionDividerStyle.set(SectionDividerStyle::chevron);
        settle();
        managers->menuBarManager()->section(MenuBarSectionName::alwaysHidden)->show(false);
        settle();
    }
    // Names of the bar's items, left to right.
    std::vector<std::string> order() const { return barOrder(builtIn); }
    // Runs an automatic relocation in virtual time, long enough for all its attempts.
    std::optional<bool> runMove(Task<std::optional<bool>> task) {
        auto handle = startTask(loop, std::move(task));
        advanceAwaitingItemService(time, loop, reader.itemService(),
                                   std::chrono::seconds(30), [&] { return handle.isFinished(); });
        settle();
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }

    CategoryLogLines logLines{"MenuBarItemManager"};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    ReportLog reportLog;
    std::shared_ptr<Managers> managers;
    AdvancedSettings& advanced = managers->settings().advanced();
    MenuBarItemManager& manager = managers->itemManager();
};

using DividersOnBarTest = DividersOnBarTestOver<ItemManagerAssembly>;

}  // namespace vell::test
