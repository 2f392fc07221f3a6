#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/XPC/XPCMessage.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Items/PendingExchanges.h"
#include "Vell/Items/SendCancellable.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vell {

class XPCSession;

// A service client's hold on its XPC session: at most one at a time, made by the first request after the last one
// was lost or cancelled. Each session made gets a generation; a session is stored only under the generation it was
// made for, and its cancellation handler clears the slot only for that generation, so a late handler of an old
// session never touches a newer one. A session made while the slot was cancelled is cancelled as superseded; the
// send that asked for it still goes out on it and fails as a send failure. Any thread.
//
// Typical use:
//     ServiceSession session("com.example.Service", GlobalQueue::userInteractive(), diagLog, texts, onInvalidate);
//     auto reply = co_await session.send<Response>(request.encoded(), onDecodeFailure, onSendFailure);
class ServiceSession {
public:
    // What one client's session says in its log.
    struct Texts {
        std::string cancelled;       // before the error of a session that ended
        std::string creationFailed;  // before the error when no session could be made
        // Tells at debug level each session it makes, and, at notice level, a build without a team identifier.
        bool narratesCreation = false;
    };

    // Replies and cancellation handlers run on `queue`; `onInvalidate` runs whenever a stored session is dropped.
    ServiceSession(std::string serviceName, Executor& queue, DiagLog diagLog, Texts texts,
                   std::function<void()> onInvalidate);
    // Ends the wait of every exchange in flight, then cancels the current session with the reason "Session
    // deinitialized".
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // The reply decoded as `Response`; absent on every failure, each told to its action (sendCancellable). Throws
    // ClientClosedError when this holder is destroyed while the reply is awaited.
    template <class Response>
    Task<std::optional<Response>> send(XPCMessage request, ExchangeFailureAction onDecodeFailure,
                                       ExchangeFailureAction onSendFailure) {
        const auto session = current();
        if (!session) co_return std::nullopt;
        auto cell = std::make_shared<ReplyCell<Response>>();
        const PendingExchanges::Entry pending(
            pending_, [cell](const std::exception_ptr& error) { cell->resumeThrowing(error); });
        auto exchange = sendCancellable<Response>(*session, std::move(request), cell, std::move(onDecodeFailure),
                                                  std::move(onSendFailure));
        co_return co_await std::move(exchange);
    }

    // How many exchanges wait for their reply now.
    int exchangesInFlight() const { return pending_->count(); }

    // Drops and cancels the current session, if any, and runs `onInvalidate` when there was one.
    void cancel(const std::string& reason);

    // The current session, made when there is none; null after logging why none could be made.
    std::shared_ptr<XPCSession> current();

private:
    class Storage;

    std::mutex storageLock_;  // serialises getting, making and cancelling sessions; never held during an exchange
    const std::shared_ptr<Storage> storage_;
    const std::shared_ptr<PendingExchanges> pending_ = std::make_shared<PendingExchanges>();
};

}  // namespace vell
