#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

namespace vell::sim {

namespace {

using nlohmann::json;

json nullIfEmpty(const std::string& text) { return text.empty() ? json() : json(text); }

json describeApplication(const World& world, const Process& process) {
    const auto launched = std::chrono::duration_cast<std::chrono::milliseconds>(process.launchDate.time_since_epoch());
    return {{"pid", process.pid},
            {"bundleIdentifier", nullIfEmpty(process.bundleIdentifier)},
            {"name", process.name},
            {"bundlePath", nullIfEmpty(process.bundlePath)},
            {"launchDate", launched.count()},
            {"activationPolicy", codec::encode(process.activationPolicy)},
            {"active", world.frontmost() == process.pid},
            {"finishedLaunching", process.finishedLaunching}};
}

}  // namespace

void addWorkspaceCalls(CallTable& calls) {
    calls[callNames::workspace::runningApplications] = [](CallContext& call) {
        json applications = json::array();
        for (const Process& process : call.world.processes()) applications.push_back(describeApplication(call.world, process));
        return Reply::success(applications);
    };
    calls[callNames::workspace::application] = [](CallContext& call) {
        const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
        return Reply::success(process ? describeApplication(call.world, *process) : json());
    };
    calls[callNames::workspace::frontmost] = [](CallContext& call) {
        const auto frontmost = call.world.frontmost();
        return Reply::success(frontmost ? json(*frontmost) : json());
    };
    calls[callNames::workspace::activate] = [](CallContext& call) {
        const Pid pid = requireExactInteger<Pid>(call.args.at("pid"));
        call.world.activate(pid);
        return Reply::success(call.world.frontmost() == pid);
    };
    calls[callNames::workspace::setActivationPolicy] = [](CallContext& call) {
        call.world.setActivationPolicy(call.process(), codec::decodeActivationPolicy(call.args.at("policy")));
        return Reply::success(true);
    };
    calls[callNames::notifications::subscribe] = [](CallContext& call) {
        if (!call.session.observer) {
            call.session.observer = call.world.observe([push = call.session.push](const WorldNotification& note) {
                push({{"push", "notification"}, {"name", note.name}, {"info", note.info}});
            });
        }
        return Reply::success();
    };
}

}  // namespace vell::sim
