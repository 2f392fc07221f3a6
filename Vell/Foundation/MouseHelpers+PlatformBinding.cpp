#include "Vell/Foundation/CursorState.h"
#include "Vell/Foundation/MouseHelpers.h"

#include <cassert>

namespace vell::MouseHelpers {

PlatformBinding::PlatformBinding(Cursor& cursor, EventSystem& events) {
    auto& state = CursorState::shared();
    std::lock_guard lock(state.mutex);
    assert(!state.cursor && "MouseHelpers is already bound to a platform");
    state.cursor = &cursor;
    state.events = &events;
}

PlatformBinding::~PlatformBinding() {
    auto& state = CursorState::shared();
    std::lock_guard lock(state.mutex);
    state.watchdogTask = {};  // cancels it
    ++state.generation;       // and one already past its cancellation check finds itself stale
    state.hideCount = 0;
    state.pointerHidden = false;
    state.cursor = nullptr;
    state.events = nullptr;
}

}  // namespace vell::MouseHelpers
