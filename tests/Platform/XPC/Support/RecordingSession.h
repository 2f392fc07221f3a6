#pragma once

#include "Platform/XPC/XPCSession.h"

#include <memory>
#include <optional>
#include <vector>

namespace vell::test {

// An activated session whose replies and cancellations are recorded on its target executor (the test's main
// loop), in the order they arrive.
class RecordingSession {
public:
    explicit RecordingSession(const std::string& serviceName, Executor& target,
                              XPCPeerRequirement requirement = XPCPeerRequirement::isFromSameTeam(),
                              Duration requestTimeout = XPCSession::kDefaultRequestTimeout);

    // The request's index among the replies.
    std::size_t send(const XPCMessage& message);
    void cancel(const std::string& reason) { session_.cancel(reason); }

    // Absent while the request is in flight.
    const std::optional<XPCReply>& reply(std::size_t index) const { return record_->replies.at(index); }
    std::size_t endedRequests() const;
    // Calls of reply handlers so far: equal to endedRequests() when each request ended exactly once.
    std::size_t replyHandlerCalls() const { return record_->replyHandlerCalls; }
    const std::vector<XPCError>& cancellations() const { return record_->cancellations; }

private:
    struct Record {
        std::vector<std::optional<XPCReply>> replies;
        std::vector<XPCError> cancellations;
        std::size_t replyHandlerCalls = 0;
    };

    // Shared with the handlers, which may still run after the session has gone.
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
    XPCSession session_;
};

}  // namespace vell::test
