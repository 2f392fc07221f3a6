/*
 * Checks a client's message step by step, passes a well-formed call to the service and wraps the
 * reply under the call's id.
 */
#include "Simulator/Service/CallMessage.h"

#include <utility>

namespace vell::sim {

namespace {

using nlohmann::json;

// The reply's result is taken over: a snapshot's pixels are tens of megabytes.
json answerMessage(std::uint64_t id, Reply reply) {
    return {{"id", id}, {"error", reply.error}, {"message", std::move(reply.message)}, {"result", std::move(reply.result)}};
}

json refusal(std::uint64_t id, const std::string& why) { return answerMessage(id, Reply::failure(kIllegalArgument, why)); }

}  // namespace

std::optional<json> answerCallMessage(WorldService& service, SessionId session, const json& message) {
    if (!message.is_object()) return refusal(0, "a call must be a keyed container");
    const auto id = message.find("id");
    // Only an unsigned integer passes: -1, 1.5 and "7" are all refused under id 0.
    if (id != message.end() && !id->is_number_unsigned()) return refusal(0, "a call's id must be a whole number");
    const std::uint64_t callId = id == message.end() ? 0 : id->get<std::uint64_t>();
    const auto name = message.find("call");
    if (name == message.end() || !name->is_string()) return refusal(callId, "a call's name must be text");
    Reply reply = service.handle(session, name->get_ref<const std::string&>(), message.value("args", json::object()));
    // The call has already run here, so with id 0 its effects stay and only the answer is dropped.
    // The refusals above are sent even under id 0.
    if (callId == 0) return std::nullopt;
    return answerMessage(callId, std::move(reply));
}

}  // namespace vell::sim
