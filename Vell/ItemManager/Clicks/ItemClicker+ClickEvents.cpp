#include "Vell/ItemManager/Clicks/ItemClicker.h"

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Events/EventSource.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/ItemManager/Clicks/ClickButton.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include <chrono>

namespace vell {

namespace {

constexpr Duration kEventPermitWait = std::chrono::milliseconds(3500);
// Between moving the pointer onto the item and pressing.
constexpr Duration kClickPointerSettle = std::chrono::milliseconds(10);

// The event semaphore's permit, held from its acquisition and given back, without waiting, however the attempt
// ends: the release runs in a task of its own because it sits on paths that cannot await.
class HeldEventPermit {
public:
    explicit HeldEventPermit(SimpleSemaphore& semaphore) : semaphore_(semaphore) {}
    ~HeldEventPermit() { detachTask(semaphore_.signal()); }
    HeldEventPermit(const HeldEventPermit&) = delete;
    HeldEventPermit& operator=(const HeldEventPermit&) = delete;

private:
    SimpleSemaphore& semaphore_;
};

// The pointer moved onto the item, and back to where it was, shown again if it was hidden, however the attempt
// ends.
class PointerOnItem {
public:
    PointerOnItem(Point target, Point saved) : saved_(saved) { MouseHelpers::warpCursor(target); }
    ~PointerOnItem() {
        MouseHelpers::warpCursor(saved_);
        if (hidden_) MouseHelpers::showCursor();
    }
    PointerOnItem(const PointerOnItem&) = delete;
    PointerOnItem& operator=(const PointerOnItem&) = delete;

    void hide() {
        MouseHelpers::hideCursor();
        hidden_ = true;
    }

private:
    const Point saved_;
    bool hidden_ = false;
};

// One of the click's two events: no modifier keys, its own identity in the user data, the item's window under
// the pointer, and the click state.
// Throws eventCreationFailure when the system cannot make it.
Event clickEvent(EventSystem& events, const EventSource& source, EventType type, Point target, MouseButton button,
                 const MenuBarItem& item, std::int64_t clickState) {
    auto created = events.createMouseEvent(source, type, target, button);
    if (!created) throw EventError(EventError::Kind::eventCreationFailure, item);
    Event event = std::move(*created);
    const WindowID window = item.windowID;
    event.setFlags(EventFlags{});
    event.setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(event.identity()));
    event.setIntegerField(EventField::windowUnderMousePointer, window);
    event.setIntegerField(EventField::windowUnderMousePointerThatCanHandleThisEvent, window);
    event.setIntegerField(EventField::mouseEventClickState, clickState);
    return event;
}

}  // namespace

Task<void> ItemClicker::takeEventPermitForClick(const MenuBarItem& item) {
    try {
        co_await eventSemaphore_.waitWithTimeout(kEventPermitWait);
        co_return;
    } catch (const SimpleSemaphore::TimeoutError&) {
    }
    log_.error("eventSemaphore timed out (3.5s) in postClickEvents for " + item.logDescription() + ", retrying once");
    try {
        co_await eventSemaphore_.waitWithTimeout(kEventPermitWait);
    } catch (const SimpleSemaphore::TimeoutError&) {
        throw EventError(EventError::Kind::cannotComplete);
    }
}

Task<void> ItemClicker::postClickEvents(MenuBarItem item, std::uint32_t button) {
    co_await takeEventPermitForClick(item);
    const HeldEventPermit permit(eventSemaphore_);
    const Rect bounds = co_await currentBounds_(item);
    const Point target{bounds.midX(), bounds.midY()};
    EventSystem& events = platform_.events();
    const auto pointer = events.createEvent();
    if (!pointer) throw EventError(EventError::Kind::missingMouseLocation);
    const EventSource source = MoveEngine::makeEventSource(events, EventSourceStateID::hidSystem);
    const Duration timeout = moves_.clickOperationTimeout(item.tag);
    log_.debug("postClickEvents: using timeout " + wholeMilliseconds(timeout) + "ms for " + item.logDescription());

    const ClickButton clickButton = ClickButton::forButton(button);
    const Event down = clickEvent(events, source, clickButton.down, target, clickButton.posted, item, 1);
    const Event up = clickEvent(events, source, clickButton.up, target, clickButton.posted, item, 0);
    PointerOnItem pointerOnItem(target, pointer->location());
    co_await sleep(kClickPointerSettle);
    pointerOnItem.hide();

    const ContinuousInstant sendStart = ContinuousClock::now();
    std::exception_ptr failure;
    try {
        co_await moves_.postEvent(down, item, EventContinuationKind::click, timeout, 1);
        co_await moves_.postEvent(up, item, EventContinuationKind::click, timeout, 2);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        moves_.updateClickOperationTimeout(ContinuousClock::now() - sendStart, item);
        co_return;
    }
    // The target must not be left with a button held down.
    log_.warning("Click events failed, posting fallback");
    try {
        co_await moves_.postEvent(up, item, EventContinuationKind::click, timeout, 2);
    } catch (...) {
        log_.error("Fallback failed with error: " + errorDescription(std::current_exception()));
    }
    std::rethrow_exception(failure);
}

}  // namespace vell
