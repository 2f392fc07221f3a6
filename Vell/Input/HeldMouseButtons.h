#pragma once

#include "Platform/Events/EventSystem.h"

#include <cstdint>

namespace vell {

// Whether the person holds any of the mouse buttons 0 to 31 as the event-source state `state` sees them; asks
// button by button and stops at the first that is down.
inline bool isAnyMouseButtonDown(EventSystem& events, EventSourceStateID state) {
    for (std::uint32_t button = 0; button < 32; ++button) {
        if (events.buttonState(state, button)) return true;
    }
    return false;
}

}  // namespace vell
