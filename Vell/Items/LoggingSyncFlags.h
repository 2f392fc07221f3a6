#pragma once

#include "Shared/Diagnostics/Locked.h"

#include <functional>
#include <memory>

namespace vell {

// How far a service client is with sending its logging configuration: whether a sync is sending, and whether the
// service is owed (another) configuration. Kept behind the client's lock; each step below is one locked change.
struct LoggingSyncFlags {
    bool isSending = false;
    bool isPending = false;

    // Marks a configuration owed; true when the caller is to send it, false when a running sync will.
    bool claim() {
        isPending = true;
        if (isSending) return false;
        isSending = true;
        return true;
    }

    // True, clearing isPending, when a configuration is owed; otherwise the sending ends.
    bool takePendingOrFinish() {
        if (!isPending) {
            isSending = false;
            return false;
        }
        isPending = false;
        return true;
    }
};

// What a client runs when its session with the service is dropped: a new service process may be listening next,
// so it is owed the configuration again.
template <class State>
std::function<void()> markingPendingOnInvalidation(std::shared_ptr<Locked<State>> sync) {
    return [sync = std::move(sync)] { sync->withLock([](State& state) { state.isPending = true; }); };
}

}  // namespace vell
