#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Events/Cursor.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/EventError.h"
#include "Vell/ItemManager/EventPosting.h"
#include "Vell/ItemManager/MoveDestination.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace vell {

namespace {

// How often and how long a move looks for the bar to follow its events.
constexpr Duration kLayoutPollInterval = std::chrono::milliseconds(25);
constexpr int kLayoutPolls = 24;

// Hides the pointer for the attempts of one move and puts it back where it was, shown, however the move ends.
class HiddenPointer {
public:
    explicit HiddenPointer(Cursor& cursor) : cursor_(cursor), location_(cursor.location()) { cursor_.hide(); }
    ~HiddenPointer() {
        cursor_.warp(location_);
        cursor_.show();
    }
    HiddenPointer(const HiddenPointer&) = delete;
    HiddenPointer& operator=(const HiddenPointer&) = delete;

private:
    Cursor& cursor_;
    const Point location_;
};

std::optional<Rect> liveFrame(const MenuBarItem& item) {
    return Bridging::bound().cgsGetScreenRectForWindow(item.windowID);
}

Rect requireLiveFrame(const MenuBarItem& item, EventError::Kind missing) {
    const auto frame = liveFrame(item);
    if (!frame) throw EventError(missing, item);
    return *frame;
}

// Whether the item stands right beside the destination's item among the item windows, ordered by left edge.
bool isInPlace(const MenuBarItem& item, const MoveDestination& destination) {
    auto windows = MenuBarItem::getMenuBarItemWindows(std::nullopt, MenuBarWindowListOption::activeSpace);
    std::stable_sort(windows.begin(), windows.end(),
                     [](const WindowInfo& a, const WindowInfo& b) { return a.bounds.minX() < b.bounds.minX(); });
    const auto indexOf = [&](WindowID windowID) {
        return std::find_if(windows.begin(), windows.end(),
                            [&](const WindowInfo& window) { return window.windowID == windowID; });
    };
    const auto moving = indexOf(item.windowID);
    const auto target = indexOf(destination.item.windowID);
    if (moving == windows.end() || target == windows.end()) return false;
    const auto offset = std::distance(target, moving);
    return destination.side == MoveDestination::Side::leftOfItem ? offset == -1 : offset == 1;
}

// Waits, a poll at a time, until `done` holds or the polls run out; whether it holds.
Task<bool> pollUntil(std::function<bool()> done) {
    for (int poll = 0; poll < kLayoutPolls; ++poll) {
        if (done()) co_return true;
        co_await sleep(kLayoutPollInterval);
    }
    co_return done();
}

// Where the drop lands beside the destination: just off its middle on the near side, level with it, which stays
// on the destination's side of its neighbours' middles also for a divider collapsed to no width.
Point dropPoint(const MoveDestination& destination) {
    const Rect frame = requireLiveFrame(destination.item, EventError::Kind::missingDestinationBounds);
    const double offset = destination.side == MoveDestination::Side::leftOfItem ? -0.5 : 0.5;
    return {frame.midX() + offset, frame.midY()};
}

Event commandDragEvent(const EventSource& source, EventType type, Point location, WindowID window) {
    Event event = source.mouseEvent(type, location, MouseButton::left);
    event.setFlags(EventFlags::command);
    event.setIntegerField(EventField::windowServerWindowNumber, static_cast<std::int64_t>(window));
    // Its own identity, never reused, so no later event is taken for its echo.
    event.setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(event.identity()));
    return event;
}

}  // namespace

Task<void> MenuBarItemManager::move(MenuBarItem item, MoveDestination destination, MoveOptions options) {
    if (options.shouldBegin && !options.shouldBegin()) throw EventError::moveSuperseded(item);
    std::optional<HiddenPointer> hiddenPointer;
    if (options.hideCursorAcrossAttempts) hiddenPointer.emplace(PlatformBinding::platform().cursor());
    const int attempts = std::max(options.maxMoveAttempts, 1);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (options.shouldProceed && !options.shouldProceed()) throw EventError::moveSuperseded(item);
        if (isInPlace(item, destination)) break;
        co_await postCommandDrag(item, destination);
        lastMoveOperationTimestamp.set(ContinuousClock::now());
        if (co_await pollUntil([&] { return isInPlace(item, destination); })) break;
        if (attempt == attempts) throw EventError(EventError::Kind::dropReverted, item);
    }
    // Whatever the system refused before, the item now stands where it was asked to.
    clearMacOSRefusal(item);
}

Task<void> MenuBarItemManager::postCommandDrag(MenuBarItem item, MoveDestination destination) {
    EventSystem& events = PlatformBinding::platform().events();
    const auto source = events.createEventSource(EventSourceStateID::combinedSession);
    if (!source) throw EventError(EventError::Kind::invalidEventSource, item);
    const Rect start = requireLiveFrame(item, EventError::Kind::missingItemBounds);
    // Checked before the lift, so that a destination already gone leaves the item where it was.
    requireLiveFrame(destination.item, EventError::Kind::missingDestinationBounds);
    const auto session = EventTapLocation::sessionEventTap();
    post(commandDragEvent(*source, EventType::leftMouseDown, {start.midX(), start.midY()}, item.windowID), session);
    // The others close the gap once the item is lifted, so the drop point is read after the lift.
    co_await pollUntil([&] { return liveFrame(item) != start; });
    const auto lifted = liveFrame(item);
    const Point drop = dropPoint(destination);
    post(commandDragEvent(*source, EventType::leftMouseDragged, drop, item.windowID), session);
    post(commandDragEvent(*source, EventType::leftMouseUp, drop, item.windowID), session);
    // A lifted item may already stand beside the destination; only where it lands counts.
    co_await pollUntil([&] { return liveFrame(item) != lifted; });
}

}  // namespace vell
