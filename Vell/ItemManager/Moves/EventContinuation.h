#pragma once

#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Events/Event.h"
#include "Platform/Events/EventTapLocation.h"
#include "Vell/Items/MenuBarItem.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vell {

// What `postEvent` waits for: a click's event seen at the session (`click`), or a move's event seen at the target
// process as well (`move`).
enum class EventContinuationKind { click, move };

// One posted event on its round trip: the event, the item it is for, the process it goes to and the two markers
// that bracket it there. The event goes to `secondLocation`, the markers to `firstLocation`.
struct EventContinuationContext {
    Event event;
    MenuBarItem item;
    ProcessID pid = 0;
    Event entryEvent;
    Event exitEvent;
    EventTapLocation firstLocation;
    EventTapLocation secondLocation = EventTapLocation::sessionEventTap();
};

class EventTap;

// The cells one delivery cycle shares between the waiting task, the arming task and the tap callbacks. Each has a
// lock of its own and none is held while another is taken.
class EventContinuationCells {
public:
    explicit EventContinuationCells(std::int64_t posts) : remainingPosts_(posts) {}

    // Marks `tap` done with this cycle: it passes the cycle's later events untouched, as a tap switched off
    // would, while a transaction's taps stay on for the cycles that follow.
    void finish(const EventTap& tap);
    bool hasFinished(const EventTap& tap) const;

    // Counts one delivery of the entry marker.
    void countPost();
    std::int64_t remainingPosts() const;

    void storeContinuation(Continuation<void> continuation);
    // Resumes the waiter, successfully without an error, unless someone already did; whether this call did.
    bool resumeOnce(std::exception_ptr error = nullptr);

    // Keeps the arming task, cancelling the one kept before; cancels it at once when `cancelled`.
    void storeArmingTask(TaskHandle<void> task, bool cancelled);
    void cancelArmingTask();
    // Hands the arming task over to whoever awaits its end; none is kept afterwards.
    TaskHandle<void> takeArmingTask();

private:
    // Test-and-set: whether this call set it.
    bool claimResume();
    std::optional<Continuation<void>> continuation() const;

    mutable std::mutex finishedMutex_;
    std::vector<const EventTap*> finished_;
    mutable std::mutex postsMutex_;
    std::int64_t remainingPosts_;
    std::mutex resumeMutex_;
    bool didResume_ = false;
    mutable std::mutex continuationMutex_;
    std::optional<Continuation<void>> continuationSlot_;
    std::mutex armingMutex_;
    TaskHandle<void> armingTask_;
};

// The delivery cycle a set of taps serves now, if any: a move transaction's taps serve its cycles one after
// another, and between them pass every event untouched.
class EventContinuationSlot {
public:
    struct Cycle {
        std::shared_ptr<const EventContinuationContext> context;
        std::shared_ptr<EventContinuationCells> cells;
    };

    // Takes the slot for a cycle; false when another cycle holds it.
    bool claim(Cycle cycle);
    void release();
    std::optional<Cycle> current() const;

private:
    mutable std::mutex mutex_;
    std::optional<Cycle> cycle_;
};

// The taps of one process's delivery cycles, in list order, made stopped, with the slot their callbacks read.
struct EventContinuationTaps {
    EventContinuationKind kind = EventContinuationKind::click;
    ProcessID pid = 0;
    std::vector<EventType> eventTypes;
    std::vector<std::shared_ptr<EventTap>> taps;
    std::shared_ptr<EventContinuationSlot> slot = std::make_shared<EventContinuationSlot>();

    // Whether a cycle of this kind for `context` can run on these taps.
    bool serves(EventContinuationKind cycleKind, const EventContinuationContext& context) const;
};

}  // namespace vell
