#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/CorvinResponse.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vell {
class XPCSession;
}

namespace vell::Corvin {

// The capture-service connection's hold on its XPC session: at most one at a time, made by the first request
// after the last one was lost or cancelled. Each session made gets a generation; a session is stored only under
// the generation it was made for, and its cancellation handler clears the slot only for that generation, so a
// late handler of an old session never touches a newer one.
class Session {
public:
    static constexpr const char* kServiceName = "com.dravik.Vell.Corvin";

    // Replies and cancellation handlers run on `queue`; `onInvalidate` runs whenever a stored session is dropped.
    Session(Executor& queue, DiagLog diagLog, std::function<void()> onInvalidate);
    // Cancels the current session with the reason "Session deinitialized".
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The decoded reply; absent on every failure, each logged. Runs on the caller's actor.
    Task<std::optional<Response>> send(Request request);

    // Drops and cancels the current session, if any. Any thread.
    void cancel(const std::string& reason);

private:
    class Storage;

    // The current session, made when there is none; null after logging why none could be made.
    std::shared_ptr<XPCSession> currentSession();

    std::mutex storageLock_;  // serialises getting, making and cancelling sessions; never held during an exchange
    const std::shared_ptr<Storage> storage_;
    const DiagLog diagLog_;
};

}  // namespace vell::Corvin
