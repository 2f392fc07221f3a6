#include "Simulator/Model/World.h"

#include "Platform/WindowServer/WindowBackingImage.h"
#include "Simulator/Model/EventKinds.h"
#include "Simulator/Model/Pixels.h"

#include <stdexcept>

namespace vell::sim {

const Display* World::displayHolding(const Rect& bounds) const {
    for (const Display& candidate : displays_) {
        if (candidate.frame.contains(Point{bounds.midX(), bounds.midY()})) return &candidate;
    }
    return display(mainDisplay());
}

WindowNumber World::openWindow(Pid owner, std::optional<std::string> title, Rect bounds, const OwnWindowTraits& traits) {
    const Display* home = displayHolding(bounds);
    return windows_.add(Window{.owner = owner,
                               .title = std::move(title),
                               .level = traits.level,
                               .bounds = bounds,
                               .role = WindowRole::ordinary,
                               .display = home ? home->id : 0,
                               .space = home ? home->currentSpace : 0,
                               .ignoresMouseEvents = traits.ignoresMouseEvents,
                               .preventsActivation = traits.preventsActivation,
                               .collectionBehavior = traits.collectionBehavior});
}

void World::closeWindow(WindowNumber number) {
    const Window* window = windows_.find(number);
    if (!window) return;
    if (const StatusItem* item = statusItemWithWindow(number)) {
        removeStatusItem(item->id);
        return;
    }
    if (openMenu_ && openMenu_->window == number) openMenu_.reset();
    if (mouseGrab_ == number) mouseGrab_.reset();
    windows_.remove(number);
}

void World::moveWindow(WindowNumber number, Rect bounds) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    window->bounds = bounds;
    const Display* home = displayHolding(bounds);
    if (home && home->id != window->display) {
        window->display = home->id;
        window->space = home->currentSpace;
    }
}

// The window server keeps what the owner drew at the window's own size and scale, never a stretched copy.
void World::setWindowImage(WindowNumber number, ItemImage image) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    const Display* home = display(window->display);
    if (!home || image.scale != home->backingScale) throw std::invalid_argument("not at the display's backing scale");
    if (image.width > kLargestBackingImageSide || image.height > kLargestBackingImageSide)
        throw std::invalid_argument("an image side is longer than the window server takes");
    if (image.width != toPixels(window->bounds.width(), image.scale) ||
        image.height != toPixels(window->bounds.height(), image.scale))
        throw std::invalid_argument("the image is not the window's size");
    window->image = std::make_shared<const ItemImage>(std::move(image));
}

void World::setWindowEventReceiver(Pid pid, WindowEventReceiver receiver) {
    windowEventReceivers_[pid] = std::move(receiver);
}

bool World::handToOwnWindow(Pid pid, const Event& event) {
    const auto receiver = windowEventReceivers_.find(pid);
    if (receiver == windowEventReceivers_.end()) return false;
    if (isKeyboardEvent(event.type())) {
        receiver->second(WindowEvent{.event = event});
        return true;
    }
    if (!isMouseEvent(event.type()) && event.type() != EventType::scrollWheel) return false;
    const Window* target = targetWindow(event);
    if (!target || target->owner != pid || target->role != WindowRole::ordinary) return false;
    const Point location{event.location().x - target->bounds.minX(), event.location().y - target->bounds.minY()};
    const WindowEvent handed{target->number, location, event};
    // The receiver may close the window or end the process; keep what it needs.
    const WindowEventReceiver deliver = receiver->second;
    if (isMouseDown(event.type())) pressOwnWindow(*target);
    if (isMouseUp(event.type())) mouseGrab_.reset();
    deliver(handed);
    return true;
}

void World::bringWindowsToActiveSpace(Pid pid) {
    for (const WindowNumber number : windows_.frontToBack()) {
        Window* window = windows_.find(number);
        if (window->owner != pid || !(window->collectionBehavior & collectionBehaviors::moveToActiveSpace)) continue;
        if (const Display* home = display(window->display)) window->space = home->currentSpace;
    }
}

void World::pressOwnWindow(const Window& window) {
    mouseGrab_ = window.number;
    windows_.raise(window.number);
    if (!window.preventsActivation && frontmost_ != window.owner) activate(window.owner);
}

}  // namespace vell::sim
