#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/PermissionNames.h"
#include "Simulator/Service/CallTable.h"

#include <stdexcept>

namespace vell::sim {

namespace {

// The person decides for an application, named by a running process or by its bundle identifier; the system
// keeps the decision by bundle identifier.
std::string decidedBundleIdentifier(const CallContext& call) {
    if (!call.args.contains("pid")) return call.args.at("bundleIdentifier").get<std::string>();
    const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
    if (!process) throw std::invalid_argument("no process " + call.args.at("pid").dump());
    return process->bundleIdentifier;
}

}  // namespace

void addPermissionCalls(CallTable& table) {
    table[callNames::control::setAccessibilityTrusted] = [](CallContext& call) {
        call.world.setAccessibilityTrusted(decidedBundleIdentifier(call), call.args.at("trusted").get<bool>());
        return Reply::success();
    };
    table[callNames::control::setScreenCaptureAllowed] = [](CallContext& call) {
        call.world.setScreenCaptureAllowed(decidedBundleIdentifier(call), call.args.at("allowed").get<bool>());
        return Reply::success();
    };
    table[callNames::control::decidePermission] = [](CallContext& call) {
        const auto permission = namedIn<AskedPermission>(kAskedPermissionNames, call.args.at("permission").get<std::string>());
        const auto decision = namedIn<PermissionDecision>(kPermissionDecisionNames, call.args.at("decision").get<std::string>());
        if (!permission) throw std::invalid_argument("no permission " + call.args.at("permission").dump());
        if (!decision) {
            throw std::invalid_argument("no decision " + call.args.at("decision").dump() +
                                        "; authorized, denied or not-determined");
        }
        call.world.decidePermission(*permission, decidedBundleIdentifier(call), *decision);
        return Reply::success();
    };
}

}  // namespace vell::sim
