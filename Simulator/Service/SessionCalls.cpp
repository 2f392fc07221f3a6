/*
 * Handles the greeting that ties a connection to a process: it launches the process in the world,
 * remembers its pid in the session and forwards its window events to the peer.
 */
#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

namespace vell::sim {

void addSessionCalls(CallTable& calls) {
    // A connection may introduce itself as a process of the simulated Mac (Vell and its services do), with
    // the process identifier it really has.
    calls[callNames::session::hello] = [](CallContext& call) {
        // One process per connection. A greeting without "process" sets nothing, so the connection
        // may still introduce itself later.
        if (call.session.process) throw std::invalid_argument("the connection already introduced itself");
        if (!call.args.contains("process")) return Reply::success(nullptr);
        const auto& process = call.args.at("process");
        ApplicationDescription description;
        // All fields are read before the launch, so a malformed greeting throws and leaves the
        // session without a process.
        description.pid = requireExactInteger<Pid>(process.at("pid"));
        description.bundleIdentifier = process.value("bundleIdentifier", std::string());
        description.name = process.at("name").get<std::string>();
        description.bundlePath = process.value("bundlePath", std::string());
        description.activationPolicy = codec::decodeActivationPolicy(process.value("activationPolicy", nlohmann::json("regular")));
        description.urlSchemes = process.value("urlSchemes", std::vector<std::string>());
        description.external = true;
        call.session.process = call.world.launch(description);
        // Needs the pid, so it follows the launch. The callback holds its own copy of the sink and
        // does not refer to the session.
        call.world.setWindowEventReceiver(*call.session.process, [push = call.session.push](const WindowEvent& event) {
            nlohmann::json message = codec::encode(event);
            message["push"] = callNames::pushes::windowEvent;
            push(std::move(message));
        });
        return Reply::success(*call.session.process);
    };
}

}  // namespace vell::sim
