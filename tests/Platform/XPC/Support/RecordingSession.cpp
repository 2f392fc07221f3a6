/*
 * Keeps the results of a session in a record that its handlers share by pointer, so a late handler
 * still has somewhere to write.
 */
#include "tests/Platform/XPC/Support/RecordingSession.h"

#include <algorithm>

namespace vell::test {

RecordingSession::RecordingSession(const std::string& serviceName, Executor& target, XPCPeerRequirement requirement,
                                   Duration requestTimeout)
    : session_(serviceName, [record = record_](const XPCError& error) { record->cancellations.push_back(error); }) {
    // Activation comes last, because the session needs its peer requirement by then and refuses a
    // new time-out afterwards.
    session_.setTargetExecutor(target);
    session_.setPeerRequirement(std::move(requirement));
    session_.setRequestTimeout(requestTimeout);
    session_.activate();
}

std::size_t RecordingSession::send(const XPCMessage& message) {
    // The slot is added before sending, so the handler finds it. It keeps an index, as a reference
    // would dangle when the vector grows.
    const auto index = record_->replies.size();
    record_->replies.emplace_back();
    session_.send(message, [record = record_, index](XPCReply reply) {
        record->replies.at(index) = std::move(reply);
        ++record->replyHandlerCalls;
    });
    return index;
}

std::size_t RecordingSession::endedRequests() const {
    return static_cast<std::size_t>(std::count_if(record_->replies.begin(), record_->replies.end(),
                                                  [](const auto& reply) { return reply.has_value(); }));
}

}  // namespace vell::test
