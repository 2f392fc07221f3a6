#pragma once

#include "Platform/Events/Event.h"

#include <functional>
#include <optional>

namespace vell {

// Called on the main run loop with each tapped event. An active tap answers the event to pass on (as it came
// or changed) or nothing to drop it; a listen-only tap's answer is ignored. A tap that keeps the window server
// waiting too long is switched off and called once with an event of type tapDisabledByTimeout.
using EventTapCallback = std::function<std::optional<Event>(const Event&)>;

// The system's side of a tap (its port), created switched off, as a tap whose run-loop source is not yet scheduled
// sees nothing: `setEnabled(true)` lets events through. Destroying it invalidates it.
class EventTapPort {
public:
    virtual ~EventTapPort() = default;

    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    // False once the system has removed the tap (its owner's port died) or it was invalidated.
    virtual bool isValid() = 0;
    // Removes the tap for good; later calls do nothing and it reads as disabled.
    virtual void invalidate() = 0;
};

}  // namespace vell
