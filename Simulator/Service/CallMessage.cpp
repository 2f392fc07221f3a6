#include "Simulator/Service/CallMessage.h"

namespace vell::sim {

namespace {

using nlohmann::json;

json answerMessage(std::uint64_t id, const Reply& reply) {
    return {{"id", id}, {"error", reply.error}, {"message", reply.message}, {"result", reply.result}};
}

json refusal(std::uint64_t id, const std::string& why) { return answerMessage(id, Reply::failure(kIllegalArgument, why)); }

}  // namespace

std::optional<json> answerCallMessage(WorldService& service, SessionId session, const json& message) {
    if (!message.is_object()) return refusal(0, "a call must be a keyed container");
    const auto id = message.find("id");
    if (id != message.end() && !id->is_number_unsigned()) return refusal(0, "a call's id must be a whole number");
    const std::uint64_t callId = id == message.end() ? 0 : id->get<std::uint64_t>();
    const auto name = message.find("call");
    if (name == message.end() || !name->is_string()) return refusal(callId, "a call's name must be text");
    const Reply reply = service.handle(session, name->get_ref<const std::string&>(), message.value("args", json::object()));
    if (callId == 0) return std::nullopt;
    return answerMessage(callId, reply);
}

}  // namespace vell::sim
