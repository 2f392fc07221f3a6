#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/RunLoopObserver.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Events/Event.h"

#include <functional>
#include <optional>

namespace vell {

// A local event monitor on a run-loop observer rather than the event system's monitors: each time its run loop is
// about to handle its sources, it takes every event waiting in the application's queue, lets its handler see, change
// or drop those whose type is in its mask, and puts the rest back in the order they came.
//
// Made on the thread whose run loop it observes, which is the main thread as the application's queue is the main
// thread's, and unscheduled: `schedule` adds its observer to that loop in its mode, `unschedule` and releasing the
// monitor take it off. The handler is called on that loop. Without a run loop on the thread there is nothing to
// schedule.
class RunLoopLocalEventMonitor {
public:
    // Answers the event to keep, or nothing to drop it.
    using Handler = std::function<std::optional<Event>(const Event&)>;

    RunLoopLocalEventMonitor(EventMask mask, RunLoopMode mode, Handler handler);
    RunLoopLocalEventMonitor(const RunLoopLocalEventMonitor&) = delete;
    RunLoopLocalEventMonitor& operator=(const RunLoopLocalEventMonitor&) = delete;

    void schedule();
    void unschedule();

    // Events of a mask as a stream: each subscriber gets a monitor of its own, scheduled in the publisher's mode on
    // the run loop of the thread it subscribes on, that hands it every such event and leaves the events as they
    // were. Cancelling, on that thread, takes the monitor off its loop; no later event is delivered, not even one of
    // the same pass.
    class RunLoopLocalEventPublisher {
    public:
        RunLoopLocalEventPublisher(EventMask mask, RunLoopMode mode) : mask_(mask), mode_(mode) {}
        Subscription sink(Receiver<Event> receiver) const;

    private:
        class RunLoopLocalEventSubscription;

        EventMask mask_;
        RunLoopMode mode_;
    };

private:
    RunLoop* const runLoop_;  // current when the monitor was made
    const RunLoopMode mode_;
    // Its action holds the mask and the handler: a handler may release its monitor, and the pass goes on without it.
    RunLoopObserver observer_;
};

}  // namespace vell
