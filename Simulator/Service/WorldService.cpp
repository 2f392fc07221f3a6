/*
 * Keeps the open sessions and routes their calls by name to handlers in one table, which the
 * constructor fills. A call finds its session, then its handler, then a fault that may answer in
 * its place or alter its reply. The World's mutex is held from start to end, so calls, openings
 * and closings run one at a time and handlers need no lock of their own.
 */
#include "Simulator/Service/WorldService.h"

#include "Simulator/Service/FaultEffects.h"

#include <stdexcept>

namespace vell::sim {

// Handlers use this for the caller's identity; the exception reaches the caller as a failure reply
// by way of dispatch.
Pid CallContext::process() const {
    if (!session.process) throw std::invalid_argument("the connection is not a process");
    return *session.process;
}

WorldService::WorldService(World& world) : world_(world) {
    addSessionCalls(calls_);
    addWindowServerCalls(calls_);
    addScreenCalls(calls_);
    addWorkspaceCalls(calls_);
    addStatusBarCalls(calls_);
    addEventCalls(calls_);
    addControlCalls(calls_);
    addScreenControlCalls(calls_);
    addAccessibilityCalls(calls_);
    addCaptureCalls(calls_);
    addPermissionCalls(calls_);
    addWindowImageCalls(calls_);
    addHostCalls(calls_);
    addSystemCalls(calls_);
    addPolledSystemCalls(calls_);
    addAppleEventCalls(calls_);
    addIntentCalls(calls_);
    addDisplayControlCalls(calls_);
}

WorldService::~WorldService() {
    while (!sessions_.empty()) closeSession(sessions_.begin()->first);
}

// Sessions that are not a process hold no pid and so match nothing. The pointer belongs to the
// sessions map and ends with closeSession.
Session* CallContext::sessionOfProcess(Pid pid) const {
    for (const auto& [id, other] : sessions) {
        if (other->process == pid) return other.get();
    }
    return nullptr;
}

SessionId WorldService::openSession(PushSink push, std::optional<Pid> peerPid) {
    std::lock_guard lock(world_.mutex());
    const SessionId id = nextSession_++;
    auto session = std::make_unique<Session>();
    session->id = id;
    session->push = std::move(push);
    session->peerPid = peerPid;
    sessions_.emplace(id, std::move(session));
    return id;
}

void WorldService::closeSession(SessionId id) {
    std::lock_guard lock(world_.mutex());
    const auto found = sessions_.find(id);
    if (found == sessions_.end()) return;
    Session& session = *found->second;
    for (const TapID tap : session.taps) world_.removeTap(tap);
    // The observer goes before the process quits, so the closing session is not notified of its
    // own end.
    if (session.observer) world_.unobserve(*session.observer);
    if (session.process) world_.quit(*session.process);
    sessions_.erase(found);
}

Reply WorldService::handle(SessionId id, std::string_view method, const nlohmann::json& args) {
    std::lock_guard lock(world_.mutex());
    const auto session = sessions_.find(id);
    if (session == sessions_.end()) return Reply::failure(kInvalidConnection, "no such session");
    const auto call = calls_.find(method);
    if (call == calls_.end()) return Reply::failure(kUnknownCall, "unknown call " + std::string(method));
    // The fault is taken after both lookups, so an unknown session or call does not use one up.
    const std::optional<Fault> fault = world_.faults().take(method);
    if (fault) {
        if (auto answer = answerInsteadOfCall(*fault)) return *answer;
    }
    CallContext context{world_, *session->second, args, fault, sessions_};
    Reply reply = dispatch(call->second, context);
    // A fault changes the outcome of a successful call alone; a failure from the handler is passed
    // on as it is.
    if (fault && reply.ok()) applyAfterCall(*fault, reply, world_);
    return reply;
}

Reply WorldService::dispatch(const CallHandler& handler, CallContext& context) {
    try {
        // Handlers may throw on bad arguments because this turns standard exceptions into a reply
        // with the exception's own text.
        return handler(context);
    } catch (const std::exception& error) {
        return Reply::failure(kIllegalArgument, error.what());
    }
}

}  // namespace vell::sim
