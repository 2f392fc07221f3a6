#pragma once

#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/Continuation.h"
#include "Platform/XPC/XPCSession.h"
#include "Vell/Items/ContinuationCell.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vell {

// What a client does with the error that failed an exchange (it logs it).
using ExchangeFailureAction = std::function<void(const std::exception&)>;

namespace detail {

// The decoded reply, or absent after telling the matching action why not.
template <class Response>
std::optional<Response> decodedReply(const XPCReply& reply, const ExchangeFailureAction& onDecodeFailure,
                                     const ExchangeFailureAction& onSendFailure) {
    if (!reply.hasMessage()) {
        onSendFailure(reply.error());
        return std::nullopt;
    }
    try {
        return Response::decode(reply.message());
    } catch (const std::exception& error) {
        onDecodeFailure(error);
        return std::nullopt;
    }
}

template <class Response>
Task<std::optional<Response>> awaitReply(XPCSession& session, XPCMessage request,
                                         std::shared_ptr<ContinuationCell<std::optional<Response>>> cell,
                                         ExchangeFailureAction onDecodeFailure, ExchangeFailureAction onSendFailure) {
    using Result = std::optional<Response>;
    const TaskContext* task = co_await currentTaskContext();
    // Runs while this frame is suspended; nothing here is touched once the cell may have been resumed.
    auto begin = [&](Continuation<Result> continuation) {
        cell->put(std::move(continuation));
        if (task->isCancelled()) return cell->resume(std::nullopt);
        try {
            session.send(request, [cell, onDecodeFailure, onSendFailure](XPCReply reply) {
                // A caller that was cancelled has gone on without this reply: it is neither decoded nor reported.
                const auto continuation = cell->take();
                if (!continuation) return;
                continuation->resume(decodedReply<Response>(reply, onDecodeFailure, onSendFailure));
            });
        } catch (const std::exception& error) {
            onSendFailure(error);
            cell->resume(std::nullopt);
        }
    };
    auto waiting = withContinuation<Result>(begin);
    auto reply = co_await std::move(waiting);
    co_return reply;
}

}  // namespace detail

// The cell a caller of sendCancellable waits in: whoever takes its continuation first ends the wait.
template <class Response>
using ReplyCell = ContinuationCell<std::optional<Response>>;

// Sends `request` on `session` and waits in `cell` for the reply decoded as `Response`; absent when the send fails,
// the reply is an error or does not decode (each reported to its action first), or the calling task is cancelled. A
// task cancelled before the call sends nothing; one cancelled while waiting resumes at once, and the reply that comes
// later is dropped without a word, as it is when the caller's wait was ended through `cell` by someone else. The
// caller keeps `session` alive until this returns. The plumbing ends every request, so the wait is bounded by the
// session's request time-out.
template <class Response>
Task<std::optional<Response>> sendCancellable(XPCSession& session, XPCMessage request,
                                              std::shared_ptr<ReplyCell<Response>> cell,
                                              ExchangeFailureAction onDecodeFailure,
                                              ExchangeFailureAction onSendFailure) {
    auto exchange = detail::awaitReply<Response>(session, std::move(request), cell, std::move(onDecodeFailure),
                                                 std::move(onSendFailure));
    auto guarded = withTaskCancellationHandler(std::move(exchange), [cell] { cell->resume(std::nullopt); });
    co_return co_await std::move(guarded);
}

}  // namespace vell
