#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/XPC/XPCSession.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/Locked.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vell::Pellis {

// The item-service connection's hold on its one XPC session: made by the first request, kept while it runs, and
// made anew by the next request once the system has cancelled it.
class Session {
public:
    static constexpr const char* kServiceName = Pellis::kServiceName;

    class Storage;

    // Replies and the cancellation handler run on `queue`; `onInvalidate` runs (on that queue) whenever the
    // current session is cancelled.
    Session(Executor& queue, DiagLog diagLog, std::function<void()> onInvalidate);
    // Empties the slot and cancels the session it held.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The decoded reply; absent on every failure, each logged.
    Task<std::optional<Response>> send(Request request);

private:
    // The current session, made when there is none; null after logging why none could be made.
    std::shared_ptr<XPCSession> currentSession() const;

    std::shared_ptr<Storage> storage_;
    DiagLog diagLog_;
};

// What the session's cancellation handler may reach after the holder has gone: it holds the storage weakly.
class Session::Storage : public std::enable_shared_from_this<Session::Storage> {
public:
    using Slot = std::shared_ptr<XPCSession>;

    Storage(std::string name, Executor& queue, DiagLog diagLog, std::function<void()> onInvalidate);

    // The session in `slot`, or a new one stored there. Called only with `sessionLock` held, so that concurrent
    // first requests make one session. Throws XPCError when the session cannot be made or activated; the slot
    // then stays empty.
    Slot getOrCreateSession(Slot& slot);

    const std::string name;
    Locked<Slot> sessionLock;
    Executor& queue;
    const DiagLog diagLog;
    const std::function<void()> onInvalidate;

private:
    // Which session a cancellation handler belongs to; filled before activation.
    using OwnerCell = Locked<std::weak_ptr<XPCSession>>;

    void sessionCancelled(const OwnerCell& owner, const XPCError& error);
};

}  // namespace vell::Pellis
