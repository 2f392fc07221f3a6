#pragma once

#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Simulator/Model/AccessibilityElement.h"
#include "Simulator/Model/ApplicationMenus.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/SystemLogRecorder.h"

#include <gtest/gtest.h>

namespace vell::test {

// The screen functions bound to a simulated MacBook, with Finder frontmost.
class ScreenGeometryTest : public sim::test::SimulatedMacTest {
protected:
    ScreenGeometryTest() { world.activate(finder); }
    ~ScreenGeometryTest() override {
        world.faults().clear();
        time.advance(std::chrono::seconds(1));  // background retries finish under their own binding
    }

    sim::DisplayID attachExternal() {
        sim::DisplayDescription description = plainDisplay(1000);
        return world.attachDisplay(description);
    }
    // The window server fails to list the menu-bar windows the next `times` times.
    void failMenuBarWindowLists(int times) {
        world.faults().arm({.call = "windowServer.processMenuBarWindowList", .times = times});
    }
    // The union of an application's menus on the active menu bar, as the simulated Mac lays them out.
    Rect menusOf(sim::Pid pid, std::size_t count = 7) {
        const auto menus = sim::applicationMenus(*world.process(pid), *world.display(builtIn));
        const Rect& first = menus.front().frame;
        const Rect& last = menus.at(count - 1).frame;
        return makeRect(first.minX(), first.minY(), last.maxX() - first.minX(), first.height());
    }
    void disableMenu(sim::Pid pid, std::size_t index) {
        world.plantAccessibilityAttribute(sim::AccessibilityElement::menuBarItem(pid, index), "AXEnabled", false);
    }
    sim::WindowNumber menuBarWindowOf(sim::DisplayID display) const {
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window& window = *world.windows().find(number);
            if (window.role == sim::WindowRole::menuBar && window.display == display) return number;
        }
        return 0;
    }
    std::vector<std::string> messages() const { return logs.messages("NSScreen"); }
    LogLevel lastLevel() const {
        const auto records = logs.records();
        for (auto record = records.rbegin(); record != records.rend(); ++record) {
            if (record->category == "NSScreen") return record->level;
        }
        return LogLevel::debug;
    }

    PlatformBinding binding{platform};
    vell::test::SystemLogRecorder logs;
    sim::Pid finder = launch("com.apple.finder");
};

}  // namespace vell::test
