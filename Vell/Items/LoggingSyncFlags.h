#pragma once

namespace vell {

// How far a service client is with sending its logging configuration: whether a sync is sending, and whether the
// service is owed (another) configuration. Kept on the client's actor.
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

}  // namespace vell
