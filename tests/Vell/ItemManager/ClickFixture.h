#pragma once

#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/XPC/XPCSession.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/Items/PellisConnection.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// An item manager with its settings and what surrounds it in the application, on a simulated Mac with one
// application's item on the bar, and a listener at that application's process that keeps every mouse event reaching it.
class ClickTest : public ItemModelTest {
protected:
    using Reaction = ClickReactionVerifier::Reaction;

    ClickTest() {
        manager.useCollaborators(managers->sharedCollaborators());
        world.addTap({sim::TapLocation::process(app), sim::TapPlacement::tailAppend, sim::TapOptions::listenOnly,
                      kAnyMouseEventMask},
                     [this](const Event& event, sim::TapVerdict) { atProcess.push_back(event); });
    }
    // The permits given back and the item manager's tasks end on the loop once it is gone; a fresh reading of the
    // bar (an item without a window) starts the item service's logging sync, which gives up after three requests.
    ~ClickTest() override {
        time.advance(std::chrono::seconds(1));
        settle();
        managers.reset();
        settle();
        time.advance(3 * XPCSession::kDefaultRequestTimeout + 2 * Pellis::Connection::kLoggingSyncRetryDelay);
        settle();
    }

    MenuBarItem item(sim::StatusItemID statusItem) const {
        MenuBarItem result = itemOfWindow(windowOf(statusItem).number, frameOf(statusItem));
        result.ownerPID = world.statusItem(statusItem)->owner;
        result.sourcePID = result.ownerPID;
        return result;
    }
    MenuBarItem item() const { return item(statusItem); }
    void useAXClickDelivery(bool on) { managers->settings().advanced().useAXClickDelivery.set(on); }
    TaskHandle<Reaction> startClick(const MenuBarItem& clicked, std::uint32_t button = 0, int maxAttempts = 3,
                                    bool skipInputPause = true) {
        return startTask(loop, manager.click(clicked, button, skipInputPause, maxAttempts));
    }
    // Moves time on a little at a time until the task has ended, for at most `bound`.
    template <class T>
    void runUntilFinished(const TaskHandle<T>& handle, Duration bound = std::chrono::seconds(30)) {
        settle();
        for (Duration waited{}; !handle.isFinished() && waited < bound; waited += std::chrono::milliseconds(5)) {
            time.advance(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(handle.isFinished()) << "still running after the bound";
    }
    // A right click, which never takes the accessibility path, closes a menu the test opened.
    void closeOpenMenu() {
        const auto open = world.openMenuItem();
        if (!open) return;
        auto handle = startClick(item(*open), 1, 1);
        runUntilFinished(handle);
        ASSERT_FALSE(world.openMenuItem());
        atProcess.clear();
        logLines.sinceLastLook();
    }
    static std::optional<EventError::Kind> failureOf(const TaskHandle<Reaction>& handle) {
        try {
            handle.result();
        } catch (const EventError& error) {
            return error.kind();
        }
        return std::nullopt;
    }
    long eventsOfType(EventType type) const {
        return std::count_if(atProcess.begin(), atProcess.end(), [&](const Event& event) { return event.type() == type; });
    }
    static long linesStartingWith(const std::vector<std::string>& lines, const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    }

    CategoryLogLines logLines{"MenuBarItemManager"};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    std::unique_ptr<ItemManagerAssembly> managers = std::make_unique<ItemManagerAssembly>(
        ItemManagerAssembly::Parts{platform, reader, notifications, defaults, systemDefaults});
    MenuBarItemManager& manager = managers->itemManager();
    HIDEventManager& hidEvents = managers->hidEventManager();
    sim::Pid app = launch("com.example.app");
    sim::StatusItemID statusItem = addItem(app, "status", 10);
    std::vector<Event> atProcess;
};

}  // namespace vell::test
