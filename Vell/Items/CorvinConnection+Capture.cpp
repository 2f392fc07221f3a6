/*
 * Captures windows in at most two attempts, after bringing the service's logging up to date when
 * needed. `captureOnce` lets `capture` tell two failures apart: an absent result means that no
 * reply came and leads to a retry on a new session, while an empty list means a reply without
 * usable frames and ends the call.
 */
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Items/CorvinConnection.h"
#include "Vell/Items/CorvinFramePlausibility.h"
#include "Vell/Items/CorvinSession.h"

#include <string>

namespace vell::Corvin {

Task<std::vector<Frame>> Connection::capture(std::vector<WindowID> windowIDs, std::uint32_t option,
                                             double expectedScale) {
    VELL_ASSERT_MAIN_ACTOR();
    if (needsLoggingSync(logger_->currentLogFile())) {
        auto syncing = syncLogging();
        co_await std::move(syncing);
    }
    // Passes a copy of the window list, since a retry needs it again; the retry can take the
    // original.
    auto firstAttempt = captureOnce(windowIDs, option, expectedScale);
    auto frames = co_await std::move(firstAttempt);
    if (frames) co_return std::move(*frames);

    // No answer: the service process may have gone. Try once more, on a new session.
    session_->cancel("retry after interruption");
    auto retry = captureOnce(std::move(windowIDs), option, expectedScale);
    frames = co_await std::move(retry);
    if (frames) co_return std::move(*frames);
    co_return std::vector<Frame>{};
}

Task<std::optional<std::vector<Frame>>> Connection::captureOnce(std::vector<WindowID> windowIDs, std::uint32_t option,
                                                                double expectedScale) {
    // Drawn anew for each attempt: if the first is 7 and the retry 8, a reply that carries 7 is
    // refused below.
    const auto requestID = requestIDs_.withLock([](std::uint64_t& last) { return ++last; });
    auto exchange = session_->send(Request::captureBatch({requestID, std::move(windowIDs), option, expectedScale}));
    auto reply = co_await std::move(exchange);
    if (!reply) co_return std::nullopt;
    auto* batch = std::get_if<CaptureBatchResponse>(&reply->payload);
    if (!batch || batch->requestID != requestID) {
        diagLog_.error("Capture request " + std::to_string(requestID) + " got a stale or invalid response");
        co_return std::vector<Frame>{};
    }
    std::vector<Frame> kept;
    for (auto& frame : batch->frames) {
        if (isPlausibleFrame(frame)) kept.push_back(std::move(frame));
    }
    co_return std::move(kept);
}

}  // namespace vell::Corvin
