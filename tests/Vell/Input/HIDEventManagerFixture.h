#pragma once

#include "Platform/Events/EventSystem.h"
#include "Platform/Screens/Screens.h"
#include "Simulator/Model/ApplicationMenus.h"
#include "Vell/Input/HIDEvents/HIDEventManager.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"
#include "tests/Vell/ZelBar/ZelBarTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vell::test {

// The application's HID event manager on the default MacBook with the dividers and two items of another
// application, "a" left of "b", made and started as the application makes and starts it.
class HIDEventManagerTest : public DividersOnBarTest {
protected:
    HIDEventManagerTest() {
        a = addItem(owner, "a", 0.8);
        b = addItem(owner, "b", 0.6);
        settle();
        hid.start();
        logLines.sinceLastLook();
    }
    ~HIDEventManagerTest() override { hid.disable(); }

    // The person Command-drags item `from` and lets go over item `over`.
    void personDrags(sim::StatusItemID from, sim::StatusItemID over, EventFlags flags = EventFlags::command) {
        const Rect start = frameOf(from);
        const Rect end = frameOf(over);
        post(EventType::leftMouseDown, {start.midX(), start.midY()}, flags);
        post(EventType::leftMouseDragged, {end.midX(), end.midY()}, flags);
    }
    void personReleases(sim::StatusItemID over) {
        post(EventType::leftMouseUp, {frameOf(over).midX(), frameOf(over).midY()}, {});
    }
    void post(EventType type, Point location, EventFlags flags) {
        Event event = Event::mouse(type, location, MouseButton::left);
        event.setFlags(flags);
        world.post(event, sim::TapLocation::session(), sim::InputOrigin::user);
        EnumerationTest::settle();
    }
    std::vector<ControlItem::HidingState> controlItemStates() const {
        std::vector<ControlItem::HidingState> states;
        for (const auto& section : managers->menuBarManager()->sections()) states.push_back(section->controlItem().state.get());
        return states;
    }

    CategoryLogLines hidLines{"HIDEventManager"};
    HIDEventManager& hid = managers->hidEventManager();
    const sim::Pid owner = launch("com.example.app");
    sim::StatusItemID a = 0;
    sim::StatusItemID b = 0;
};

// The MacBook's bar, left to right: Finder's menus, an empty stretch, the notch from x 661 to 851, then the
// items and the application's own icon. The Zel bar is set up with a stand-in for the application, and Qt's
// application is there for its window.
class MenuBarPointerTest : public HIDEventManagerTest {
protected:
    struct PointerCase {
        const char* where;
        Point pointer;
        bool expected;
    };

    MenuBarPointerTest() {
        offscreenApplication();
        managers->menuBarManager()->zelBarPanel().setUp(zelBarHost);
        world.activate(finder);
    }

    bool isEmptySpaceAt(Point pointer) {
        world.warpPointer(pointer);
        return hid.isMouseInsideEmptyMenuBarSpace(*platform.screens().mainScreen());
    }
    bool isForeignAt(Point pointer) {
        world.warpPointer(pointer);
        return hid.isCursorOverForeignUIElement();
    }
    Point ownIcon() const {
        const Rect frame = world.windows().find(dividerWindow(MenuBarSectionName::visible))->bounds;
        return {frame.midX(), frame.midY()};
    }
    Point finderMenu(std::size_t index) const {
        const Rect frame = sim::applicationMenus(*world.process(finder), *world.display(builtIn)).at(index).frame;
        return {frame.midX(), frame.midY()};
    }
    sim::Pid launchNamed(const std::string& bundleIdentifier, const std::string& processName) {
        return world.launch({.bundleIdentifier = bundleIdentifier, .name = "App", .processName = processName});
    }
    Point windowOpenedBy(sim::Pid owner, double x) {
        world.openWindow(owner, "Window", makeRect(x, 300, 100, 100));
        return {x + 50, 350};
    }

    const std::shared_ptr<ZelBarTestHost> zelBarHost = std::make_shared<ZelBarTestHost>();
    const sim::Pid finder = world.processWithBundleIdentifier("com.apple.finder")->pid;
    static constexpr Point kEmptyStretch{600, 10};
};

}  // namespace vell::test
