/*
 * Hands each call to a core held by shared pointer, which does the session's work. Configuration
 * and activation pass straight through, so the core's rules on their order apply unchanged.
 */
#include "Platform/XPC/XPCSession.h"

#include "Platform/XPC/SessionCore.h"

namespace vell {

XPCSession::XPCSession(std::string serviceName, CancellationHandler onCancellation)
    : core_(std::make_shared<xpc::SessionCore>(std::move(serviceName), std::move(onCancellation))) {}

// Others may still share the core, so dropping this reference alone would not be sure to end the
// session.
XPCSession::~XPCSession() { core_->cancel("Session released"); }

void XPCSession::setTargetExecutor(Executor& executor) { core_->setTargetExecutor(executor); }

void XPCSession::setPeerRequirement(XPCPeerRequirement requirement) {
    core_->setPeerRequirement(std::move(requirement));
}

void XPCSession::setRequestTimeout(Duration bound) { core_->setRequestTimeout(bound); }

void XPCSession::activate() { core_->activate(); }

void XPCSession::send(const XPCMessage& message, XPCReplyHandler onReply) { core_->send(message, std::move(onReply)); }

void XPCSession::cancel(const std::string& reason) { core_->cancel(reason); }

}  // namespace vell
