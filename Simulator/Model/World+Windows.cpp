/*
 * Manages the windows that applications open for themselves: their bounds, display, Space, level
 * and image, and the delivery of input events to their owners. A window belongs to the display
 * that holds its centre, and its Space follows that display. Events reach a process through the
 * receiver it registered, in window coordinates. Three optional window numbers carry state between
 * events: mouseGrab_, keyWindow_ and pointerWindow_. closeWindow clears those that name the
 * closing window, so that no later event is aimed at it.
 */
#include "Simulator/Model/World.h"

#include "Platform/WindowServer/WindowBackingImage.h"
#include "Simulator/Model/EventKinds.h"
#include "Simulator/Model/Pixels.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace vell::sim {

// The window's centre decides, so one that straddles two displays belongs to the one with its
// larger part in the usual side-by-side case. A centre on no display falls back to the main
// display, and the result can still be null.
const Display* World::displayHolding(const Rect& bounds) const {
    for (const Display& candidate : displays_) {
        if (candidate.frame.contains(Point{bounds.midX(), bounds.midY()})) return &candidate;
    }
    return display(mainDisplay());
}

// Gives where a window appears, which differs from its stored bounds while Mission Control is
// active. Off-screen windows, windows that are not ordinary and those that are stationary or join
// all Spaces stay in place.
Rect World::presentedBounds(const Window& window) const {
    constexpr std::uint64_t kStaysInPlace = collectionBehaviors::stationary | collectionBehaviors::canJoinAllSpaces;
    if (!missionControlActive_ || !window.onScreen || window.role != WindowRole::ordinary ||
        (window.collectionBehavior & kStaysInPlace) != 0) {
        return window.bounds;
    }
    const Display* home = display(window.display);
    if (!home) return window.bounds;
    // Scaling by half toward a corner moves every window that lies on the display on both axes.
    const Point corner{home->frame.maxX(), home->frame.maxY()};
    // Halves the size and moves the origin halfway to the corner at maximum x and y. On a 1000 by
    // 800 display at the origin, a 200 by 100 window at (100, 100) appears at (550, 450), sized
    // 100 by 50.
    return makeRect((window.bounds.minX() + corner.x) / 2, (window.bounds.minY() + corner.y) / 2,
                    window.bounds.width() / 2, window.bounds.height() / 2);
}

namespace {

void requireBlurRadius(double radius) {
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    if (!(radius >= 0 && radius <= kLargestBackgroundBlurRadius))
        throw std::invalid_argument("a background blur radius lies from 0 to " +
                                    std::to_string(static_cast<int>(kLargestBackgroundBlurRadius)));
}

void requireCornerRadius(double radius) {
    if (!(radius >= 0 && radius <= kLargestCornerRadius))
        throw std::invalid_argument("a corner radius lies from 0 to " + std::to_string(static_cast<int>(kLargestCornerRadius)));
}

// Each side the window's side in points at the image's scale.
bool isOfWindowSize(const ItemImage& image, const Window& window) {
    return image.width == toPixels(window.bounds.width(), image.scale) &&
           image.height == toPixels(window.bounds.height(), image.scale);
}

}  // namespace

// The radii are checked before the window is added, so a refused call leaves nothing behind. With
// no display at all, display and space are 0.
WindowNumber World::openWindow(Pid owner, std::optional<std::string> title, Rect bounds, const OwnWindowTraits& traits) {
    requireBlurRadius(traits.backgroundBlurRadius);
    requireCornerRadius(traits.cornerRadius);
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
                               .collectionBehavior = traits.collectionBehavior,
                               .hasShadow = traits.hasShadow,
                               .backgroundBlurRadius = traits.backgroundBlurRadius,
                               .cornerRadius = traits.cornerRadius});
}

void World::closeWindow(WindowNumber number) {
    const Window* window = windows_.find(number);
    if (!window) return;
    // A status item's window cannot go without its item. removeStatusItem removes both, and the
    // stored position with them.
    if (const StatusItem* item = statusItemWithWindow(number)) {
        removeStatusItem(item->id);
        return;
    }
    if (openMenu_ && openMenu_->window == number) openMenu_.reset();
    // Cleared before removeWindow notifies, so a listener finds no reference to the closed window.
    for (std::optional<WindowNumber>* follows : {&mouseGrab_, &keyWindow_, &pointerWindow_}) {
        if (*follows == number) follows->reset();
    }
    removeWindow(number);
}

// The result keeps front-to-back order, which relayout relies on to notice a change of stacking.
std::vector<WindowNumber> World::onScreenWindows() const {
    std::vector<WindowNumber> numbers;
    for (const WindowNumber number : windows_.frontToBack()) {
        if (windows_.find(number)->onScreen) numbers.push_back(number);
    }
    return numbers;
}

void World::removeWindow(WindowNumber number) {
    windows_.remove(number);
    notify(notifications::windowDidClose, {{"window", number}});
}

void World::setMissionControl(bool active) {
    if (missionControlActive_ == active) return;
    missionControlActive_ = active;
    // Names no window, since the switch can change the presented bounds of many at once.
    notify(notifications::windowBoundsDidChange);
}

void World::moveWindow(WindowNumber number, Rect bounds) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    if (window->bounds != bounds) notify(notifications::windowBoundsDidChange, {{"window", number}});
    window->bounds = bounds;
    const Display* home = displayHolding(bounds);
    // The Space changes only along with the display; a move within one display leaves the window
    // on the Space it was on.
    if (home && home->id != window->display) {
        window->display = home->id;
        window->space = home->currentSpace;
        notify(notifications::windowSpacesDidChange);
    }
}

// The window server keeps what the owner drew at the window's own size and scale, never a stretched copy.
void World::setWindowImage(WindowNumber number, ItemImage image) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    const Display* home = display(window->display);
    // Scales are compared exactly, and a window whose display is gone cannot take an image.
    if (!home || image.scale != home->backingScale) throw std::invalid_argument("not at the display's backing scale");
    if (image.width > kLargestBackingImageSide || image.height > kLargestBackingImageSide)
        throw std::invalid_argument("an image side is longer than the window server takes");
    if (!isOfWindowSize(image, *window)) throw std::invalid_argument("the image is not the window's size");
    // Replaces the shared pointer rather than the pixels, so a holder of the previous image keeps
    // it intact. The object is created non-const, which is what lets updateWindowImage cast
    // constness away.
    window->image = std::make_shared<ItemImage>(std::move(image));
}

// Overwrites a rectangle of the current image, with x and y in pixels. The image must still fit
// the window, so after a resize a full setWindowImage has to come first.
void World::updateWindowImage(WindowNumber number, int x, int y, const ItemImage& part) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    const ItemImage* shown = window->image.get();
    if (!shown || !isOfWindowSize(*shown, *window)) throw std::invalid_argument("the window has no image of its size");
    if (part.scale != shown->scale) throw std::invalid_argument("the part is at another scale");
    // Subtracting x from the width, rather than adding it to the part's, avoids integer overflow
    // for a large x. At width 100 and x 90, a part up to 10 wide fits.
    if (x < 0 || y < 0 || part.width > shown->width - x || part.height > shown->height - y)
        throw std::invalid_argument("the part lies outside the window's image");
    // Every image is made mutable (setWindowImage); a renderer still drawing the last one keeps it unchanged.
    auto image = window->image.use_count() == 1 ? std::const_pointer_cast<ItemImage>(window->image)
                                                : std::make_shared<ItemImage>(*shown);
    // Four bytes a pixel. Rows are copied one by one because the part and the image can differ in
    // width.
    const auto rowBytes = static_cast<std::size_t>(part.width) * 4;
    for (int row = 0; row < part.height; ++row) {
        std::copy_n(part.rgba.begin() + static_cast<std::ptrdiff_t>(pixelOffset(part, 0, row)), rowBytes,
                    image->rgba.begin() + static_cast<std::ptrdiff_t>(pixelOffset(*image, x, y + row)));
    }
    window->image = std::move(image);
}

void World::setWindowTitle(WindowNumber number, std::string title) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    window->title = std::move(title);
}

void World::setWindowLevel(WindowNumber number, WindowLevel level) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    const bool changed = window->level != level;
    window->level = level;
    // Raising happens even when the level is unchanged; the notification alone depends on a
    // change.
    windows_.raise(number);
    if (changed) notify(notifications::windowLevelDidChange, {{"window", number}});
}

void World::setWindowAlpha(WindowNumber number, double alpha) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    // The negated range refuses NaN as well.
    if (!(alpha >= 0 && alpha <= 1)) throw std::invalid_argument("an alpha value lies from 0 to 1");
    window->alpha = alpha;
}

void World::setWindowHasShadow(WindowNumber number, bool hasShadow) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    window->hasShadow = hasShadow;
}

void World::setWindowBackgroundBlurRadius(WindowNumber number, double radius) {
    Window* window = windows_.find(number);
    if (!window) throw std::invalid_argument("no such window");
    requireBlurRadius(radius);
    window->backgroundBlurRadius = radius;
}

// Records the choice without activating the owner. Whether the window really takes keys is decided
// at each event by keyTakingWindow.
void World::makeKeyWindow(WindowNumber number) {
    if (!windows_.find(number)) throw std::invalid_argument("no such window");
    keyWindow_ = number;
}

// The key window takes keys if its owner is frontmost, or if it is a window that prevents
// activation and so can have them while another application is in front.
const Window* World::keyTakingWindow() const {
    const Window* key = keyWindow_ ? windows_.find(*keyWindow_) : nullptr;
    if (!key || !(key->preventsActivation || frontmost_ == key->owner)) return nullptr;
    return key;
}

// A process has one receiver; setting another replaces it.
void World::setWindowEventReceiver(Pid pid, WindowEventReceiver receiver) {
    windowEventReceivers_[pid] = std::move(receiver);
}

// Returns true if the process's receiver got the event. False means there is no receiver, the
// event is of another kind, or the window it targets is not an ordinary one of this process.
bool World::handToOwnWindow(Pid pid, const Event& event) {
    const auto receiver = windowEventReceivers_.find(pid);
    if (receiver == windowEventReceivers_.end()) return false;
    if (isKeyboardEvent(event.type())) {
        const Window* key = keyTakingWindow();
        // Key events are handed over even when none of the process's windows takes keys; the
        // window number is then 0.
        receiver->second(WindowEvent{.window = key && key->owner == pid ? key->number : 0, .event = event});
        return true;
    }
    if (!isMouseEvent(event.type()) && event.type() != EventType::scrollWheel) return false;
    const Window* target = targetWindow(event);
    if (!target || target->owner != pid || target->role != WindowRole::ordinary) return false;
    // Makes the location relative to the window's origin: an event at (130, 70) in a window at
    // (100, 50) arrives as (30, 20).
    const Point location{event.location().x - target->bounds.minX(), event.location().y - target->bounds.minY()};
    const WindowEvent handed{target->number, location, event};
    // The receiver may close the window or end the process; keep what it needs.
    const WindowEventReceiver deliver = receiver->second;
    // Grab, stacking and activation are settled before delivery, so the receiver runs against the
    // updated state. The target was found earlier, so releasing the grab does not change who gets
    // this mouse-up.
    if (isMouseDown(event.type())) pressOwnWindow(*target);
    if (isMouseUp(event.type())) mouseGrab_.reset();
    pointerWindow_ = target->number;
    deliver(handed);
    return true;
}

// Sends the window last under the pointer a mouseExited event once the pointer is over another
// window or none.
void World::leavePointerWindowUnlessUnder(const Window* under) {
    if (!pointerWindow_ || (under && under->number == *pointerWindow_)) return;
    // The exchange clears pointerWindow_ before delivery, so a nested call from the receiver
    // cannot send the exit twice. The window may have gone since, hence the null check below.
    const Window* left = windows_.find(*std::exchange(pointerWindow_, std::nullopt));
    const auto receiver = left ? windowEventReceivers_.find(left->owner) : windowEventReceivers_.end();
    if (receiver == windowEventReceivers_.end()) return;
    const Point location{pointer_.x - left->bounds.minX(), pointer_.y - left->bounds.minY()};
    const WindowEventReceiver deliver = receiver->second;
    deliver(WindowEvent{left->number, location, Event(EventType::mouseExited, pointer_, heldModifiers_)});
}

// Moves the process's windows marked moveToActiveSpace to the current Space of their own display;
// they do not change display. However many move, one notification follows.
void World::bringWindowsToActiveSpace(Pid pid) {
    bool moved = false;
    for (const WindowNumber number : windows_.frontToBack()) {
        Window* window = windows_.find(number);
        if (window->owner != pid || !(window->collectionBehavior & collectionBehaviors::moveToActiveSpace)) continue;
        const Display* home = display(window->display);
        if (!home || window->space == home->currentSpace) continue;
        window->space = home->currentSpace;
        moved = true;
    }
    if (moved) notify(notifications::windowSpacesDidChange);
}

// The pressed window holds the grab until handToOwnWindow handles a mouse-up or the window closes.
// Pressing raises it in any case, but a window that prevents activation leaves the frontmost
// application as it is.
void World::pressOwnWindow(const Window& window) {
    mouseGrab_ = window.number;
    windows_.raise(window.number);
    if (!window.preventsActivation && frontmost_ != window.owner) activate(window.owner);
}

}  // namespace vell::sim
