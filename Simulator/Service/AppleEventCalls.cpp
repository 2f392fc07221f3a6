#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/AppleEventWire.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Service/CallTable.h"

#include <cstring>
#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

// The OS status for code that cannot be found: no running process has the identifier.
constexpr int kNoSuchCode = -67065;

template <class T>
AppleEventDescriptor numberDescriptor(FourCharCode type, T value) {
    std::vector<std::uint8_t> data(sizeof(T));
    std::memcpy(data.data(), &value, sizeof(T));
    return {type, std::move(data)};
}

// The sending process's identifier as the descriptor type the sender's Apple-event manager chose.
std::optional<AppleEventDescriptor> senderDescriptor(Pid sender, const std::string& type) {
    if (type == "none") return std::nullopt;
    if (type == "long") return numberDescriptor(descriptorTypes::kSInt32, static_cast<std::int32_t>(sender));
    if (type == "shor") return numberDescriptor(descriptorTypes::kSInt16, static_cast<std::int16_t>(sender));
    if (type == "doub") return numberDescriptor(descriptorTypes::kFloat64, static_cast<double>(sender));
    throw std::invalid_argument("senderType must be long, shor, doub or none, not " + type);
}

// The text before the first ":", in lower case, as the Mac picks the application for a URL.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) throw std::invalid_argument("not a URL: " + url);
    return url.substr(0, colon);
}

// A connected application hears the event; one the world models takes it as done.
void send(CallContext& call, Pid target, const AppleEvent& event) {
    if (Session* session = call.sessionOfProcess(target)) {
        session->push({{"push", callNames::pushes::appleEvent}, {"event", appleEventWire::encode(event)}});
    }
}

Reply openURL(CallContext& call) {
    const auto url = call.args.at("url").get<std::string>();
    const Process* target = call.world.applicationRegisteringScheme(schemeOf(url));
    if (!target) throw std::invalid_argument("no running application registers the scheme of " + url);
    AppleEvent event{appleEvents::kInternetEventClass, appleEvents::kGetURL, {}, {}};
    event.parameters[appleEvents::kDirectObject] = {descriptorTypes::kUTF8Text,
                                                    std::vector<std::uint8_t>(url.begin(), url.end())};
    if (call.args.contains("from")) {
        const Pid sender = applicationNamed(call.world, call.args.at("from"));
        if (!call.world.process(sender)) throw std::invalid_argument("no process " + std::to_string(sender));
        if (auto descriptor = senderDescriptor(sender, call.args.value("senderType", std::string("long")))) {
            event.attributes[appleEvents::kSenderPID] = std::move(*descriptor);
        }
    }
    if (call.sessionOfProcess(target->pid)) {
        send(call, target->pid, event);
    } else {
        call.world.openURL(url);
    }
    return Reply::success(target->pid);
}

// The person opens a running application again: a connected one hears a reopen, one the world models comes
// to the front.
Reply reopen(CallContext& call) {
    const Pid pid = applicationNamed(call.world, call.args);
    if (!call.world.process(pid)) throw std::invalid_argument("no process " + std::to_string(pid));
    if (call.sessionOfProcess(pid)) {
        send(call, pid, {appleEvents::kCoreEventClass, appleEvents::kReopenApplication, {}, {}});
    } else {
        call.world.activate(pid);
    }
    return Reply::success();
}

}  // namespace

void addAppleEventCalls(CallTable& calls) {
    calls[callNames::workspace::signingInformation] = [](CallContext& call) {
        const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
        if (!process) return Reply::failure(kNoSuchCode, "no running code with that process identifier");
        json information = json::object();
        information["teamIdentifier"] = process->teamIdentifier ? json(*process->teamIdentifier) : json();
        return Reply::success(information);
    };
    calls[callNames::workspace::urlSchemes] = [](CallContext& call) {
        const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
        return Reply::success(process ? json(process->urlSchemes) : json::array());
    };
    calls[callNames::control::open] = reopen;
    calls[callNames::control::openURL] = openURL;
}

}  // namespace vell::sim
