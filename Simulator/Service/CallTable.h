#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Model/World.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Fault.h"
#include "Simulator/Protocol/Reply.h"
#include "Simulator/Service/Session.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vell::sim {

struct CallContext {
    World& world;
    Session& session;
    const nlohmann::json& args;
    // The fault armed for this call; calls that carry a fault out themselves (a delayed event) read it.
    const std::optional<Fault>& fault;
    const std::map<SessionId, std::unique_ptr<Session>>& sessions;

    // The session's own process; throws when the connection did not introduce itself as one.
    Pid process() const;
    // The session that introduced itself as the process; none for a process the world models.
    Session* sessionOfProcess(Pid pid) const;
};

using CallHandler = std::function<Reply(CallContext&)>;
using CallTable = std::map<std::string, CallHandler, std::less<>>;

// The calls of each facility, by the name the protocol gives them (callNames::windowServer::windowLevel, ...).
void addSessionCalls(CallTable& calls);
void addWindowServerCalls(CallTable& calls);
void addScreenCalls(CallTable& calls);
void addWorkspaceCalls(CallTable& calls);
void addStatusBarCalls(CallTable& calls);
void addEventCalls(CallTable& calls);
void addControlCalls(CallTable& calls);
void addAccessibilityCalls(CallTable& calls);
void addCaptureCalls(CallTable& calls);
void addPermissionCalls(CallTable& calls);
void addWindowImageCalls(CallTable& calls);
// The host facts, revealing files, the alert sound and user notifications.
void addHostCalls(CallTable& calls);
// The system state: power sources, energy mode and thermal state, the system-configuration store, and the person
// changing them.
void addSystemCalls(CallTable& calls);
// What the Mac answers when asked: audio, cameras, proxies, Wi-Fi, Bluetooth, the Focus status and the location,
// and the person changing them.
void addPolledSystemCalls(CallTable& calls);
// Those conditions as [scenario key, value] pairs, and their scenario keys read; throws std::invalid_argument for
// a value of the wrong kind.
nlohmann::json describePolledSystemState(const World& world);
void loadPolledSystemStateFrom(World& world, const nlohmann::json& scenario);

// The application `name` names by its "pid", else by its "bundleIdentifier", which must be running.
Pid applicationNamed(const World& world, const nlohmann::json& name);
// The display the arguments name by "display", else the one with the active menu bar; it must be attached.
const Display& chosenDisplay(const World& world, const nlohmann::json& args);
// What the person sees: a display's menu bar or the whole display, and the list of every window.
void addScreenControlCalls(CallTable& calls);
// The Focus filter processes offer, and the person turning a Focus on and off.
void addIntentCalls(CallTable& calls);
// The person moving between displays' menu bars, and what the displays and their Spaces are.
void addDisplayControlCalls(CallTable& calls);
// Apple events: the code signing and URL schemes of running applications, reopening one and opening URLs.
void addAppleEventCalls(CallTable& calls);

// Asks the process to quit, as the system's terminate request does: a connected process hears it as its quit
// request; one the world models quits at once, unless it has stopped answering. False when no application runs
// under the identifier (the window server is none).
bool requestTermination(CallContext& call, Pid pid);
// Ends the process at once. One the world models quits; a connected one is killed, but only when the operating
// system names that very process as the connection's peer, so that no identifier a client claims makes the
// simulator kill a stranger. The connection's end then takes it off the running applications.
void forceTerminate(CallContext& call, Pid pid);

}  // namespace vell::sim
