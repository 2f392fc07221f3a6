#include "Platform/PlatformBinding.h"
#include "Vell/Foundation/CursorState.h"

namespace vell::MouseHelpers {

namespace {

// Made by the helpers' first use under a binding, and ended with it.
struct CursorStateReset {
    CursorStateReset() = default;
    CursorStateReset(const CursorStateReset&) = delete;
    CursorStateReset& operator=(const CursorStateReset&) = delete;

    ~CursorStateReset() {
        auto& state = CursorState::shared();
        std::lock_guard lock(state.mutex);
        state.watchdogTask = {};  // cancels it
        ++state.generation;       // and one already past its cancellation check finds itself stale
        state.hideCount = 0;
        state.pointerHidden = false;
    }
};

}  // namespace

CursorState& CursorState::bound() {
    PlatformBinding::scoped<CursorStateReset>();
    return shared();
}

}  // namespace vell::MouseHelpers
