/*
 * Builds a simulated Mac for the tests and plays the user's mouse on it. Processes and status
 * items are created in `world`, and the lookups read their windows and stored defaults back from
 * it, so an owner must be launched before it gets items. The mouse helpers post input as the user
 * and then run the loop until idle, so results can be checked as soon as they return.
 */
#include "tests/Simulator/WorldFixture.h"

#include <mutex>

namespace vell::sim::test {

DisplayDescription WorldTest::macBookDisplay() {
    DisplayDescription description;
    description.name = "Built-in Retina Display";
    description.size = {1512, 982};
    description.notch = Notch{190, 32};
    description.builtIn = true;
    return description;
}

DisplayDescription WorldTest::plainDisplay(double width) {
    DisplayDescription description;
    description.size = {width, 800};
    return description;
}

Pid WorldTest::launch(const std::string& bundleIdentifier) {
    ApplicationDescription description;
    description.bundleIdentifier = bundleIdentifier;
    // The name is what follows the last dot, so com.example.alpha gives alpha. Without a dot,
    // rfind returns npos, and adding 1 wraps to 0, which keeps the whole string.
    description.name = bundleIdentifier.substr(bundleIdentifier.rfind('.') + 1);
    return world.launch(description);
}

StatusItemID WorldTest::addItem(Pid owner, const std::string& autosaveName, std::optional<double> position,
                                double length, bool movable) {
    // The position goes into the owner's defaults under the autosave name before the item exists,
    // so the new item can be placed by it from the start. With no position, nothing is written and
    // a value already stored under that name is left as it is.
    if (position) {
        world.setDefault(world.process(owner)->bundleIdentifier,
                         storedStatusItemKey(kPreferredPositionKey, autosaveName), *position);
    }
    StatusItemDescription description;
    description.autosaveName = autosaveName;
    description.length = length;
    description.movable = movable;
    description.menu = {"About", "Quit"};
    return world.createStatusItem(owner, description);
}

const Window& WorldTest::windowOf(StatusItemID item) const {
    // Both lookups are dereferenced unchecked, so the item must still exist.
    return *world.windows().find(world.statusItem(item)->window);
}

std::optional<double> WorldTest::storedPosition(StatusItemID item) const {
    const StatusItem* found = world.statusItem(item);
    return world.defaults().preferredPosition(world.process(found->owner)->bundleIdentifier, found->autosaveName);
}

std::vector<std::string> WorldTest::barOrder(DisplayID display) const {
    std::vector<std::string> names;
    for (const StatusItem* item : world.itemsLeftToRight(display)) names.push_back(item->autosaveName);
    return names;
}

void WorldTest::commandDrag(StatusItemID item, const std::function<Point()>& destination) {
    const Rect frame = frameOf(item);
    const Point start{frame.midX(), frame.midY()};
    Event press = Event::mouse(EventType::leftMouseDown, start, MouseButton::left);
    press.setFlags(EventFlags::command);
    press.setIntegerField(EventField::windowServerWindowNumber, windowOf(item).number);
    world.post(press, TapLocation::session(), InputOrigin::user);
    settle();
    // Called once and kept, so the drag and the release share one point even if the bar moves in
    // between.
    const Point to = destination();
    Event drag = Event::mouse(EventType::leftMouseDragged, to, MouseButton::left);
    drag.setFlags(EventFlags::command);
    world.post(drag, TapLocation::session(), InputOrigin::user);
    world.post(Event::mouse(EventType::leftMouseUp, to, MouseButton::left), TapLocation::session(), InputOrigin::user);
    settle();
}

void WorldTest::click(Point at, EventType down) {
    // Any type other than leftMouseDown is played as the right button.
    const auto button = down == EventType::leftMouseDown ? MouseButton::left : MouseButton::right;
    const auto up = down == EventType::leftMouseDown ? EventType::leftMouseUp : EventType::rightMouseUp;
    world.post(Event::mouse(down, at, button), TapLocation::session(), InputOrigin::user);
    world.post(Event::mouse(up, at, button), TapLocation::session(), InputOrigin::user);
    settle();
}

void WorldTest::failNext(const std::string& call, std::int32_t errorCode) {
    std::lock_guard lock(world.mutex());
    world.faults().arm({.call = call, .errorCode = errorCode});
}

}  // namespace vell::sim::test
