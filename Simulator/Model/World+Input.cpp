#include "Simulator/Model/World.h"

#include "Simulator/Model/EventKinds.h"
#include "Simulator/Protocol/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace vell::sim {

namespace {

// The bar reaches this far left of its display for items pushed off-screen; a release further left is not
// over the bar.
constexpr double kOffscreenBarExtent = 10000;
// How far below the bar the person lets go of an item they drag off it.
constexpr double kBelowTheBarDrop = 100;
constexpr double kMenuWidth = 220;
constexpr double kMenuRowHeight = 22;
constexpr double kMenuPadding = 8;
// A second click further than this from the first, either way, starts a new count.
constexpr double kMultipleClickReach = 4;

// Whole lines as a wheel event carries them, in 32 bits: a turn beyond that saturates.
std::int64_t wheelLines(double delta) {
    return static_cast<std::int64_t>(std::clamp(std::trunc(delta), double{std::numeric_limits<std::int32_t>::min()},
                                                double{std::numeric_limits<std::int32_t>::max()}));
}

bool isPress(EventType type) { return type == EventType::leftMouseDown || type == EventType::rightMouseDown; }

bool isRelease(EventType type) { return type == EventType::leftMouseUp || type == EventType::rightMouseUp; }

// The button a mouse press or release is of: the left and right ones by their type, the others by their button
// number, none (kMouseButtonCount) for a number no button has.
std::uint32_t buttonOf(const Event& event) {
    if (event.type() == EventType::leftMouseDown || event.type() == EventType::leftMouseUp)
        return static_cast<std::uint32_t>(MouseButton::left);
    if (event.type() == EventType::rightMouseDown || event.type() == EventType::rightMouseUp)
        return static_cast<std::uint32_t>(MouseButton::right);
    const std::int64_t number = event.integerField(EventField::mouseEventButtonNumber);
    return std::in_range<std::uint32_t>(number) ? static_cast<std::uint32_t>(number) : World::kMouseButtonCount;
}

// What the owner of an item is told of a press or release on it: the event as it came, for its type, click
// count and modifier flags.
nlohmann::json itemEventInfo(const StatusItem& item, const Event& event) {
    const auto button = event.integerField(EventField::mouseEventButtonNumber);
    return {{"item", item.id}, {"pid", item.owner}, {"button", button}, {"event", codec::encode(event)}};
}

// What a key types with Shift held: a letter in capitals; anything else as it is.
std::string shifted(std::string typed, EventFlags modifiers) {
    if (hasAll(modifiers, EventFlags::shift) && typed.size() == 1 && typed[0] >= 'a' && typed[0] <= 'z')
        typed[0] = static_cast<char>(typed[0] - 'a' + 'A');
    return typed;
}

// The text cut into its characters, each the bytes of one code point; the protocol carries only UTF-8.
std::vector<std::string> utf8Characters(std::string_view text) {
    std::vector<std::string> characters;
    for (const char byte : text) {
        const bool continues = (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
        if (continues && !characters.empty()) {
            characters.back() += byte;
        } else {
            characters.emplace_back(1, byte);
        }
    }
    return characters;
}

bool isKeyPressOrRelease(EventType type) { return type == EventType::keyDown || type == EventType::keyUp; }

}  // namespace

void World::post(Event event, TapLocation location, InputOrigin origin) {
    if (origin == InputOrigin::user) {
        lastUserInput_[event.type()] = ContinuousClock::now();
        followHands(event);
    }
    if (location.kind == TapLocation::Kind::process) {
        if (postedToProcesses_.size() == kPostedToProcessesKept) postedToProcesses_.pop_front();
        postedToProcesses_.push_back({location.pid, event});
    }
    events_.post(std::move(event), location);
}

void World::followHands(const Event& event) {
    if (isMouseDown(event.type())) holdButton(buttonOf(event));
    if (isMouseUp(event.type())) releaseButton(buttonOf(event));
}

void World::postAfter(Duration delay, Event event, TapLocation location) {
    events_.postAfter(delay, std::move(event), location);
}

TapID World::addTap(const TapRequest& request, TapHandler handler, std::optional<Pid> owner) {
    const TapID tap = events_.addTap(request, std::move(handler));
    if (owner) tapOwners_.emplace(tap, *owner);
    return tap;
}

std::vector<World::TapDescription> World::taps() const {
    std::vector<TapDescription> described;
    for (const EventPipeline::TapState& state : events_.taps()) {
        const auto owner = tapOwners_.find(state.id);
        described.push_back({state, owner == tapOwners_.end() ? std::nullopt : std::optional(owner->second)});
    }
    return described;
}

void World::removeTap(TapID tap) {
    events_.removeTap(tap);
    tapOwners_.erase(tap);
}

void World::invalidateTaps(Pid owner) {
    std::vector<TapID> owned;
    for (const auto& [tap, pid] : tapOwners_) {
        if (pid == owner) owned.push_back(tap);
    }
    for (const TapID tap : owned) removeTap(tap);
}

void World::showCursor() { cursorHideCount_ = std::max(cursorHideCount_ - 1, 0); }

Duration World::timeSinceUserInput(std::optional<EventMask> types) const {
    const auto now = ContinuousClock::now();
    std::optional<ContinuousInstant> latest;
    for (const auto& [inputType, when] : lastUserInput_) {
        if ((!types || hasAny(*types, eventMaskBit(inputType))) && (!latest || when > *latest)) latest = when;
    }
    return now - latest.value_or(start_);
}

void World::typeKey(std::uint32_t keyCode, EventFlags modifiers) {
    const auto typed = std::in_range<std::uint16_t>(keyCode)
                           ? layoutCharacter(keyboardLayout_, static_cast<std::uint16_t>(keyCode))
                           : std::nullopt;
    pressKey(keyCode, modifiers, typed ? shifted(*typed, modifiers) : std::string());
}

void World::typeText(std::string_view text) {
    for (const std::string& character : utf8Characters(text)) {
        const KeyStroke stroke = layoutKeyStroke(keyboardLayout_, character);
        pressKey(stroke.keyCode, stroke.shift ? EventFlags::shift : EventFlags{}, character);
    }
}

void World::pressKey(std::uint32_t keyCode, EventFlags modifiers, const std::string& typed) {
    for (const EventType type : {EventType::keyDown, EventType::keyUp}) {
        Event event(type, pointer_, modifiers);
        event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
        event.setUnicodeString(typed);
        post(std::move(event), TapLocation::hid(), InputOrigin::user);
    }
}

void World::placePointer(Point location) {
    if (location == pointer_) return;
    pointer_ = location;
    notify(notifications::pointerDidMove);
}

void World::click(Point location, MouseButton button, int count, EventFlags modifiers) {
    const bool left = button == MouseButton::left;
    const ContinuousInstant now = ContinuousClock::now();
    const bool continues = lastClick_ && lastClick_->button == button && now - lastClick_->at <= doubleClickInterval_ &&
                           std::abs(location.x - lastClick_->location.x) <= kMultipleClickReach &&
                           std::abs(location.y - lastClick_->location.y) <= kMultipleClickReach;
    const int firstState = continues ? lastClick_->clickState + 1 : 1;
    lastClick_ = LastClick{location, button, now, firstState + count - 1};
    // The hand moves the pointer before it clicks: every tap already finds the pointer where the click is.
    placePointer(location);
    for (int clickState = firstState; clickState < firstState + count; ++clickState) {
        for (const EventType type : {left ? EventType::leftMouseDown : EventType::rightMouseDown,
                                     left ? EventType::leftMouseUp : EventType::rightMouseUp}) {
            Event event = Event::mouse(type, location, button);
            event.setFlags(modifiers);
            event.setIntegerField(EventField::mouseEventClickState, clickState);
            post(std::move(event), TapLocation::hid(), InputOrigin::user);
        }
    }
}

void World::commandDrag(StatusItemID id, double x) {
    const StatusItem* item = statusItem(id);
    if (!item) return;
    handDrag(id, Point{x, windows_.find(item->window)->bounds.midY()});
}

void World::commandDragOffBar(StatusItemID id) {
    const StatusItem* item = statusItem(id);
    if (!item) return;
    const Rect frame = windows_.find(item->window)->bounds;
    // Where the person sees it: a divider pushing the items off-screen shows only its right end.
    double x = frame.midX();
    if (const Display* bar = display(activeMenuBarDisplay_)) x = std::clamp(x, bar->frame.minX(), bar->frame.maxX() - 1);
    personTakingOut_ = id;
    handDrag(id, Point{x, frame.maxY() + kBelowTheBarDrop});
}

void World::handDrag(StatusItemID id, Point end) {
    const StatusItem* item = statusItem(id);
    if (!item) return;
    const Rect frame = windows_.find(item->window)->bounds;
    handAt(EventType::leftMouseDown, Point{frame.midX(), frame.midY()}, EventFlags::command, item->window);
    handLater(1, EventType::leftMouseDragged, end, EventFlags::command, item->window);
    handLater(2, EventType::leftMouseUp, end, {}, item->window);
}

void World::dragPointer(Point from, Point to, int steps, EventFlags modifiers) {
    handAt(EventType::leftMouseDown, from, modifiers, std::nullopt);
    for (int step = 1; step <= steps; ++step) {
        const double done = static_cast<double>(step) / steps;
        const Point at{from.x + (to.x - from.x) * done, from.y + (to.y - from.y) * done};
        handLater(step, EventType::leftMouseDragged, at, modifiers, std::nullopt);
    }
    handLater(steps + 1, EventType::leftMouseUp, to, modifiers, std::nullopt);
}

void World::handAt(EventType type, Point location, EventFlags flags, std::optional<WindowNumber> window) {
    Event event = Event::mouse(type, location, MouseButton::left);
    event.setFlags(flags);
    if (window) event.setIntegerField(EventField::windowServerWindowNumber, *window);
    placePointer(location);
    post(std::move(event), TapLocation::hid(), InputOrigin::user);
}

void World::handLater(int moments, EventType type, Point location, EventFlags flags,
                      std::optional<WindowNumber> window) {
    ++handMovesPending_;
    scheduler_.postAfter(moments * kHandMoment, [this, type, location, flags, window] {
        --handMovesPending_;
        handAt(type, location, flags, window);
    });
}

void World::moveMouse(Point location) {
    placePointer(location);
    post(Event(EventType::mouseMoved, location, heldModifiers_), TapLocation::hid(), InputOrigin::user);
}

void World::scroll(double deltaX, double deltaY) {
    if (!std::isfinite(deltaX) || !std::isfinite(deltaY)) throw std::invalid_argument("a scroll goes a finite distance");
    Event event(EventType::scrollWheel, pointer_, heldModifiers_);
    event.setIntegerField(EventField::scrollWheelEventDeltaAxis1, wheelLines(deltaY));
    event.setIntegerField(EventField::scrollWheelEventDeltaAxis2, wheelLines(deltaX));
    event.setDoubleField(EventField::scrollWheelEventPointDeltaAxis1, deltaY);
    event.setDoubleField(EventField::scrollWheelEventPointDeltaAxis2, deltaX);
    post(std::move(event), TapLocation::hid(), InputOrigin::user);
}

void World::release(EventFlags modifiers) {
    using Bits = std::underlying_type_t<EventFlags>;
    heldModifiers_ = static_cast<EventFlags>(static_cast<Bits>(heldModifiers_) & ~static_cast<Bits>(modifiers));
}

void World::releaseEverything() {
    heldModifiers_ = {};
    heldButtons_ = 0;
}

HotKeyRegistration World::registerHotKey(Pid owner, HotKeyCombination combination, EventHotKeyID id,
                                         HotKeyHandler handler) {
    const auto reference = hotKeys_.add(owner, combination, id, std::move(handler));
    if (!reference) return {hotKeyStatus::eventHotKeyExistsErr, std::nullopt};
    return {hotKeyStatus::noErr, reference};
}

OSStatus World::unregisterHotKey(Pid owner, EventHotKeyRef reference) {
    return hotKeys_.remove(owner, reference) ? hotKeyStatus::noErr : hotKeyStatus::eventHotKeyInvalidErr;
}

const HotKeyTable::Registration* World::hotKeyTyped(const Event& event) const {
    if (!isKeyPressOrRelease(event.type())) return nullptr;
    const auto keyCode = event.integerField(EventField::keyboardEventKeycode);
    if (!std::in_range<std::uint32_t>(keyCode)) return nullptr;
    return hotKeys_.find({static_cast<std::uint32_t>(keyCode), carbonModifiers(event.flags())});
}

std::optional<StatusItemID> World::openMenuItem() const {
    if (!openMenu_) return std::nullopt;
    return openMenu_->item;
}

// The window server sends mouse and scroll-wheel events to the owner of the window they name, else of the window
// under them, and keeps those that hit no window; keyboard events go to the process holding them as a hot key, else to the
// owner of the key window while it takes keys, else to the frontmost application. Routed mouse events move the pointer.
std::optional<Pid> World::route(Event& event) {
    if (const HotKeyTable::Registration* hotKey = hotKeyTyped(event)) return hotKey->owner;
    if (isKeyboardEvent(event.type())) {
        const Window* key = keyTakingWindow();
        return key ? std::optional(key->owner) : frontmost_;
    }
    if (!isMouseEvent(event.type()) && event.type() != EventType::scrollWheel) return std::nullopt;
    placePointer(event.location());
    const Window* target = grabbedWindow(event);
    if (isMouseUp(event.type())) mouseGrab_.reset();
    if (!target) target = targetWindow(event);
    if (!target) return windowServerPid_;
    if (event.integerField(EventField::windowUnderMousePointer) == 0) {
        event.setIntegerField(EventField::windowUnderMousePointer, target->number);
        event.setIntegerField(EventField::windowUnderMousePointerThatCanHandleThisEvent, target->number);
    }
    return target->owner;
}

EventPipeline::Reception World::reception(Pid pid) const {
    const Process* target = process(pid);
    if (!target) return {};
    return {target->behaviour == OwnerBehaviour::deaf, target->eventDelay};
}

OwnerBehaviour World::ownerBehaviour(const StatusItem& item) const {
    const Process* owner = process(item.owner);
    return owner ? owner->behaviour : OwnerBehaviour::normal;
}

const Window* World::grabbedWindow(const Event& event) const {
    if (!mouseGrab_ || !(isMouseDragged(event.type()) || isMouseUp(event.type()))) return nullptr;
    return windows_.find(*mouseGrab_);
}

const Window* World::targetWindow(const Event& event) const {
    for (const EventField field : {EventField::windowServerWindowNumber, EventField::windowUnderMousePointer}) {
        const auto number = event.integerField(field);
        if (number <= 0) continue;
        if (const Window* named = windows_.find(static_cast<WindowNumber>(number))) return named;
    }
    return windows_.windowAt(event.location());
}

// What the receiving process does with an event that reached it. Presses and releases on status items are the
// menu bar's business whichever process received them, as on a real Mac where the window server runs the drag.
void World::deliver(Pid pid, const Event& event) {
    if (const HotKeyTable::Registration* hotKey = hotKeyTyped(event); hotKey && hotKey->owner == pid) {
        const auto kind = event.type() == EventType::keyDown ? HotKeyEvent::Kind::pressed : HotKeyEvent::Kind::released;
        // The handler may unregister the hot key; keep what it needs.
        const HotKeyHandler handler = hotKey->handler;
        handler(kind, hotKey->id);
        return;
    }
    if (isMouseEvent(event.type()) || event.type() == EventType::scrollWheel) {
        leavePointerWindowUnlessUnder(targetWindow(event));
    }
    if (event.type() == EventType::leftMouseUp && heldItem_) {
        drop(*heldItem_, event.location());
        return;
    }
    if (isMouseDragged(event.type()) && heldItem_) {
        placeHeldRoom(*heldItem_, event.location(), true);
        relayout();
        return;
    }
    if (isRelease(event.type())) {
        if (!handToOwnWindow(pid, event)) releaseOverItem(event);
        return;
    }
    if (!isPress(event.type())) {
        handToOwnWindow(pid, event);
        return;
    }
    const Window* target = targetWindow(event);
    const StatusItem* item = target ? statusItemWithWindow(target->number) : nullptr;
    const bool pressedOwnMenuItem = item && openMenuItem() == item->id;
    if (openMenu_) {
        const bool insideMenu = isInsideOpenMenu(event.location());
        closeMenu();
        if (insideMenu) return;  // a press inside the menu picks an entry, which closes it
    }
    if (item) {
        pressItem(*item, event, pressedOwnMenuItem);
        return;
    }
    if (!handToOwnWindow(pid, event) && target && target->role == WindowRole::ordinary) keyWindow_.reset();
}

void World::pressItem(const StatusItem& item, const Event& event, bool closedItsMenu) {
    if (event.type() == EventType::leftMouseDown && hasAll(event.flags(), EventFlags::command)) {
        lift(item.id, event.location());
        return;
    }
    if (closedItsMenu || !coversPoint(item, event.location())) return;
    clickItem(item, event);
}

bool World::coversPoint(const StatusItem& item, Point location) const {
    const Window* window = windows_.find(item.window);
    return window && window->bounds.contains(location);
}

// A disabled button sends its owner nothing, as a collapsed divider's does not.
void World::clickItem(const StatusItem& item, const Event& press) {
    if (!item.menu.empty()) {
        openMenu(item);
        return;
    }
    if (item.button.enabled) notify(notifications::statusItemPressed, itemEventInfo(item, press));
}

void World::releaseOverItem(const Event& release) {
    const Window* target = targetWindow(release);
    const StatusItem* item = target ? statusItemWithWindow(target->number) : nullptr;
    if (item && item->menu.empty() && item->button.enabled && coversPoint(*item, release.location())) {
        notify(notifications::statusItemReleased, itemEventInfo(*item, release));
    }
}

// The room is placed by the items as they stand before the lift: a press on the item itself leaves it where the
// item was, one aimed elsewhere (a synthetic press at the destination) opens it there at once.
void World::lift(StatusItemID id, Point location) {
    StatusItem* item = mutableItem(id);
    if (!item || !item->movable || item->placement == ItemPlacement::held || heldItem_) return;
    if (ownerBehaviour(*item) == OwnerBehaviour::ignoresPress) return;
    placeHeldRoom(id, location, false);
    item->placement = ItemPlacement::held;
    heldItem_ = id;
    relayout();
}

World::DropPlace World::dropPlace(StatusItemID moving, const Display& bar, Point location) const {
    DropPlace place;
    for (const StatusItem* other : itemsLeftToRight(bar.id)) {
        if (other->id != moving && other->movable && other->placement == ItemPlacement::inBar) place.row.push_back(other);
    }
    const auto rightOfDrop = std::find_if(place.row.begin(), place.row.end(), [&](const StatusItem* other) {
        return windows_.find(other->window)->bounds.midX() > location.x;
    });
    place.left = rightOfDrop == place.row.begin() ? nullptr : *(rightOfDrop - 1);
    place.right = rightOfDrop == place.row.end() ? nullptr : *rightOfDrop;
    return place;
}

void World::placeHeldRoom(StatusItemID held, Point location, bool dragged) {
    const Display* bar = barDisplayUnder(location);
    if (!bar) {
        heldRoom_.reset();
        return;
    }
    const StatusItem* right = dropPlace(held, *bar, location).right;
    heldRoom_ = HeldRoom{.rightNeighbour = right ? std::optional(right->id) : std::nullopt,
                         .dragPointer = dragged ? std::optional(location) : std::nullopt};
}

bool World::isDrawnUnderDrag(const StatusItem& item) const {
    return heldItem_ == item.id && heldRoom_ && heldRoom_->dragPointer;
}

// The item lands between the items left and right of the release point (each item's middle decides), but
// never right of the items that cannot move. The person dragging it off the bar takes it out: it is made
// invisible where it was, as the system does. Released anywhere else, it stays blocked at x = -1, as
// synthetic drags that miss the bar leave items.
void World::drop(StatusItemID id, Point location) {
    heldItem_.reset();
    heldRoom_.reset();
    const bool takenOut = std::exchange(personTakingOut_, std::nullopt) == id;
    StatusItem* item = mutableItem(id);
    if (!item) return;
    if (ownerBehaviour(*item) == OwnerBehaviour::refusesDrop) {
        // Back where it was lifted: its stored position was never touched.
        item->placement = ItemPlacement::inBar;
        relayout();
        return;
    }
    const Display* bar = barDisplayUnder(location);
    if (!bar && takenOut) {
        item->placement = ItemPlacement::inBar;
        setVisible(id, false);
        return;
    }
    if (!bar) {
        item->placement = ItemPlacement::blocked;
        relayout();
        return;
    }
    DropPlace place = dropPlace(id, *bar, location);
    rewritePositionAfterDrop(*item, place.left, place.right, std::move(place.row));
    item->placement = ItemPlacement::inBar;
    relayout();
}

const Display* World::barDisplayUnder(Point location) const {
    const Display* bar = display(activeMenuBarDisplay_);
    if (!bar || bar->isInFullScreenSpace()) return nullptr;
    const Rect band = makeRect(bar->frame.minX() - kOffscreenBarExtent, bar->frame.minY(),
                               bar->frame.width() + kOffscreenBarExtent, bar->menuBarHeight);
    return band.contains(location) ? bar : nullptr;
}

void World::openMenu(const StatusItem& item) {
    const Window* itemWindow = windows_.find(item.window);
    const Display* bar = display(itemWindow->display);
    const double top = bar ? bar->menuBarFrame().maxY() : itemWindow->bounds.maxY();
    const double height = kMenuPadding + kMenuRowHeight * static_cast<double>(item.menu.size());
    const WindowNumber menu = windows_.add(Window{.owner = item.owner,
                                                  .title = std::nullopt,
                                                  .level = windowLevels::popUpMenu,
                                                  .bounds = makeRect(itemWindow->bounds.minX(), top, kMenuWidth, height),
                                                  .role = WindowRole::menu,
                                                  .display = itemWindow->display});
    openMenu_ = OpenMenu{item.id, menu};
}

void World::closeMenu() {
    if (!openMenu_) return;
    removeWindow(openMenu_->window);
    openMenu_.reset();
}

bool World::isInsideOpenMenu(Point location) const {
    const Window* menu = openMenu_ ? windows_.find(openMenu_->window) : nullptr;
    return menu && menu->bounds.contains(location);
}

}  // namespace vell::sim
