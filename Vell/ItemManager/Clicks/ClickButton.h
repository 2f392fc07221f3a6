#pragma once

#include "Platform/Events/EventConstants.h"

#include <cstdint>
#include <string_view>

namespace vell {

// What a click with a mouse button (numbered as Core Graphics numbers them) logs and posts: every button but
// the left and the right one is posted as the centre button.
struct ClickButton {
    std::string_view logName;
    EventType down;
    EventType up;
    MouseButton posted;

    static constexpr ClickButton forButton(std::uint32_t button) {
        switch (button) {
            case 0: return {"left mouse button", EventType::leftMouseDown, EventType::leftMouseUp, MouseButton::left};
            case 1: return {"right mouse button", EventType::rightMouseDown, EventType::rightMouseUp, MouseButton::right};
            case 2: return {"center mouse button", EventType::otherMouseDown, EventType::otherMouseUp, MouseButton::center};
            default:
                return {"unknown mouse button", EventType::otherMouseDown, EventType::otherMouseUp, MouseButton::center};
        }
    }
};

}  // namespace vell
