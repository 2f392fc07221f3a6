/*
 * Answers the requests of one session by the key they contain, and records whether any of them
 * overlapped. `handle` wraps `answer` in a counter of running requests, and an echo reports what
 * was seen so far.
 */
#include "tests/Platform/XPC/TestService/TestSessionHandler.h"

#include "Platform/Coding/Json.h"

#include <signal.h>
#include <unistd.h>

namespace vell::test {

namespace {

// Far longer than any meeting of sessions served in parallel takes; reached only when they are not.
constexpr auto kRendezvousBound = std::chrono::seconds(10);

}  // namespace

TestSessionHandler::TestSessionHandler(std::shared_ptr<Rendezvous> rendezvous, std::function<void()> recycle)
    : rendezvous_(std::move(rendezvous)), recycle_(std::move(recycle)) {}

std::optional<XPCMessage> TestSessionHandler::handle(const XPCMessage& request) {
    // `fetch_add` returns the count before this request, so 1 or more means another is still
    // running. The flag then stays set.
    if (inProgress_.fetch_add(1) > 0) overlapped_ = true;
    auto reply = answer(request);
    inProgress_.fetch_sub(1);
    return reply;
}

std::optional<XPCMessage> TestSessionHandler::answer(const XPCMessage& request) {
    if (request.contains("echo")) return echo(request["echo"]);
    if (request.contains("identify")) return XPCMessage{{"identify", {{"pid", ::getpid()}}}};
    if (request.contains("rendezvous")) {
        // Without `parties` the number is 0, which is met at once.
        const auto parties = request["rendezvous"].value("parties", std::size_t{0});
        return XPCMessage{{"rendezvous", {{"met", rendezvous_->meet(parties, kRendezvousBound)}}}};
    }
    if (request.contains("crash")) ::raise(SIGKILL);
    if (request.contains("recycle")) {
        recycle_();
        return XPCMessage{{"recycle", XPCMessage::object()}};
    }
    // Reached by `silence` and by unknown keys alike.
    return std::nullopt;
}

XPCMessage TestSessionHandler::echo(const XPCMessage& value) {
    // Positions count echoes from 0.
    return {{"echo", value}, {"position", handled_++}, {"overlapped", overlapped_.load()}};
}

}  // namespace vell::test
