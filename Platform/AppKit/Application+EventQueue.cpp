/*
 * Keeps the application's events in a deque, on the main thread, from which a reader takes the
 * first one matching its mask; events passed over stay queued in their order.
 */
#include "Platform/AppKit/Application.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>

namespace vell {

std::optional<Event> Application::nextEvent(EventMask mask, RunLoopMode) {
    requireMainActor();
    const auto found = std::find_if(events_.begin(), events_.end(),
                                    [mask](const Event& event) { return hasAny(mask, eventMaskBit(event.type())); });
    if (found == events_.end()) return std::nullopt;
    // Moved out first, because erasing destroys the queued element.
    Event event = std::move(*found);
    events_.erase(found);
    return event;
}

void Application::postEvent(Event event, bool atStart) {
    requireMainActor();
    if (atStart) {
        events_.push_front(std::move(event));
    } else {
        events_.push_back(std::move(event));
    }
}

}  // namespace vell
