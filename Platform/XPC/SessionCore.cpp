/*
 * Runs the client side of a session: it connects on the first request, matches answers to requests
 * by number and hands results to the target executor. A message is encoded on the caller's thread
 * and then posted to the loop, where enqueue records it and either writes its frame or queues it
 * until connected has checked the peer. A request leaves pending_ through complete, expire or end,
 * and since each removes the entry before delivering, its handler gets one result. Once the phase
 * is ended, it never changes again.
 */
#include "Platform/XPC/SessionCore.h"

#include "Platform/Concurrency/Confinement.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/ServiceName.h"
#include "Platform/XPC/XPCLog.h"
#include "Platform/XPC/XPCRuntime.h"

#include <algorithm>
#include <stdexcept>

namespace vell::xpc {

using Code = XPCError::Code;

SessionCore::SessionCore(std::string serviceName, XPCSession::CancellationHandler onCancellation)
    : serviceName_(std::move(serviceName)),
      onCancellation_(std::move(onCancellation)),
      target_(&WorkerPool::shared()),
      loop_(XPCRuntime::shared().loop()) {
    requireValidServiceName(serviceName_);
}

void SessionCore::requireInactive() const {
    if (active_) throw std::logic_error("an XPC session is configured before it is activated");
}

void SessionCore::setTargetExecutor(Executor& executor) {
    requireInactive();
    target_ = &executor;
}

void SessionCore::setPeerRequirement(XPCPeerRequirement requirement) {
    requireInactive();
    requirement_ = std::move(requirement);
}

void SessionCore::setRequestTimeout(Duration bound) {
    requireInactive();
    requestTimeout_ = bound;
}

void SessionCore::activate() {
    requireInactive();
    // Both checks come before the flag is set, so a refused activation leaves the session open to
    // further configuration.
    if (!requirement_) throw XPCError(Code::noPeerRequirement, serviceName_);
    if (!requirement_->teamIdentifier()) throw XPCError(Code::noTeamIdentifier, serviceName_);
    active_ = true;
}

// Encoding comes before posting, so a message that is too large throws to the caller; no request
// is recorded and onReply is not called.
void SessionCore::send(const XPCMessage& message, XPCReplyHandler onReply) {
    if (!active_) throw XPCError(Code::inactive, serviceName_);
    const auto id = nextRequestId_++;
    auto frame = encodeFrame({FrameKind::request, id, encodeMessage(message)});
    onLoop([id, frame = std::move(frame), onReply = std::move(onReply)](SessionCore& core) mutable {
        core.enqueue(id, std::move(frame), std::move(onReply));
    });
}

void SessionCore::cancel(const std::string& reason) {
    if (!active_) return;
    onLoop([reason](SessionCore& core) { core.end(XPCError(Code::cancelled, reason)); });
}

void SessionCore::onLoop(std::function<void(SessionCore&)> job) {
    // The job holds a shared pointer, so the core lives until the job has run even if its owner
    // lets go meanwhile.
    XPCRuntime::shared().post([self = shared_from_this(), job = std::move(job)] { job(*self); });
}

void SessionCore::enqueue(std::uint64_t id, std::vector<std::uint8_t> frame, XPCReplyHandler onReply) {
    requireOn(loop_, "the plumbing's loop");
    // A request that arrives after the end gets the error that ended the session.
    if (phase_ == Phase::ended) return deliver(std::move(onReply), XPCReply(*ending_));
    // The bound starts here, so it also covers connecting and launching the service. The weak
    // pointer keeps a waiting timer from prolonging the session's life.
    const auto deadline = loop_.postAfter(requestTimeout_, [weak = weak_from_this(), id] {
        if (const auto self = weak.lock()) self->expire(id);
    });
    // Recorded before its frame can be written, so an answer or a failure of the connection finds
    // the request.
    pending_.emplace(id, PendingRequest{std::move(onReply), deadline});
    if (phase_ == Phase::open) {
        connection_->send(std::move(frame));
        return;
    }
    unsent_.emplace_back(id, std::move(frame));
    // Only the first request starts connecting; those that follow while the phase is connecting
    // just join the queue.
    if (phase_ == Phase::idle) connect();
}

void SessionCore::connect() {
    requireOn(loop_, "the plumbing's loop");
    // Set before the launcher is called, because its completion may run before that call returns;
    // set afterwards, it would overwrite open or ended.
    phase_ = Phase::connecting;
    XPCRuntime::shared().launcher().connect(serviceName_, [weak = weak_from_this()](ConnectOutcome outcome) {
        if (const auto self = weak.lock()) self->connected(std::move(outcome));
    });
}

void SessionCore::connected(ConnectOutcome outcome) {
    requireOn(loop_, "the plumbing's loop");
    if (phase_ == Phase::ended) return;  // cancelled meanwhile; the socket closes with the outcome
    if (const auto* error = std::get_if<XPCError>(&outcome)) return end(*error);
    auto socket = std::get<OwnedFd>(std::move(outcome));
    // The peer is checked before the connection exists, so a refused service receives none of the
    // queued requests.
    if (const auto refusal = requirement_->refusal(socket.get())) {
        logXPC(LogLevel::error, "Refused service " + serviceName_ + ": " + *refusal);
        return end(XPCError(Code::peerRejected, *refusal));
    }
    connection_ = std::make_unique<FramedConnection>(loop_, std::move(socket));
    // Queued frames go out in the order they were enqueued and ahead of later ones, as enqueue
    // writes directly only once the phase is open.
    for (auto& [id, frame] : unsent_) connection_->send(std::move(frame));
    unsent_.clear();
    phase_ = Phase::open;
    connection_->start([this](WireFrame frame) { receive(std::move(frame)); },
                       [this](const std::string& reason) { end(XPCError(Code::interrupted, reason)); });
}

void SessionCore::receive(WireFrame frame) {
    requireOn(loop_, "the plumbing's loop");
    if (frame.kind == FrameKind::request) return end(XPCError(Code::interrupted, "the service sent a request"));
    // Checked before decoding, so a late answer is dropped without ending the session, even when
    // its body would not decode.
    if (!pending_.contains(frame.requestId)) return;  // it timed out; the late answer has nobody to go to
    if (frame.kind == FrameKind::noReply) return complete(frame.requestId, XPCReply(XPCError(Code::noReply)));
    auto message = decodeMessage(frame.body);
    if (!message) return end(XPCError(Code::interrupted, "the service sent a reply that does not decode"));
    complete(frame.requestId, XPCReply(std::move(*message)));
}

void SessionCore::complete(std::uint64_t id, XPCReply reply) {
    requireOn(loop_, "the plumbing's loop");
    // The number must be pending, since an empty node has no mapped value; receive makes sure of
    // that first.
    auto node = pending_.extract(id);
    loop_.cancel(node.mapped().deadline);
    deliver(std::move(node.mapped().onReply), std::move(reply));
}

void SessionCore::expire(std::uint64_t id) {
    requireOn(loop_, "the plumbing's loop");
    auto node = pending_.extract(id);
    if (node.empty()) return;
    // A request that timed out while still connecting must not be sent afterwards.
    std::erase_if(unsent_, [id](const auto& entry) { return entry.first == id; });
    const auto bound = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(requestTimeout_).count());
    deliver(std::move(node.mapped().onReply), XPCReply(XPCError(Code::timedOut, "no answer within " + bound + " ms")));
}

void SessionCore::end(const XPCError& error) {
    requireOn(loop_, "the plumbing's loop");
    if (phase_ == Phase::ended) return;
    // The phase and the stored error come first, so a nested call to end returns at once and a
    // later request finds the error to answer with.
    phase_ = Phase::ended;
    ending_ = error;
    if (connection_) connection_->close();
    unsent_.clear();
    for (auto& [id, request] : std::exchange(pending_, {})) {
        loop_.cancel(request.deadline);
        deliver(std::move(request.onReply), XPCReply(error));
    }
    // Posted after the replies to the failed requests, so an executor that keeps order runs it
    // last. The exchange also releases the stored handler.
    target_->post([onCancellation = std::exchange(onCancellation_, {}), error] {
        if (onCancellation) onCancellation(error);
    });
}

void SessionCore::deliver(XPCReplyHandler onReply, XPCReply reply) {
    requireOn(loop_, "the plumbing's loop");
    target_->post([onReply = std::move(onReply), reply = std::move(reply)]() mutable { onReply(std::move(reply)); });
}

}  // namespace vell::xpc
