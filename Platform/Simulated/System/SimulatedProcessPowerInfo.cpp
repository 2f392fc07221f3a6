/*
 * Answers Low Power Mode and thermal state by a fresh call each time, and republishes their change
 * notifications through two subjects. The published signals carry no value: a subscriber learns
 * only that something changed and must ask again for the new state.
 */
#include "Platform/Simulated/System/SimulatedProcessPowerInfo.h"

#include "Simulator/Model/WorldNotification.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/ThermalStateNames.h"

namespace vell {

namespace {

// A field of the process information's answer; null when the call failed.
nlohmann::json processPowerField(sim::Link& link, const char* field) {
    const sim::Reply reply = link.call(sim::callNames::system::processPower);
    if (!reply.ok() || !reply.result.is_object()) return nullptr;
    // A missing field also gives null, which both callers then read as their default, off or
    // nominal.
    return reply.result.value(field, nlohmann::json());
}

// Reads the notification of the name as a bare signal.
auto notificationNamed(std::string_view name) {
    // The reader keeps a view of the name, not a copy, so the characters must live as long as the
    // registration.
    return [name](const nlohmann::json& push) -> std::optional<std::monostate> {
        if (!sim::isNotificationNamed(push, name)) return std::nullopt;
        return std::monostate{};
    };
}

}  // namespace

SimulatedProcessPowerInfo::SimulatedProcessPowerInfo(sim::Link& link)
    : link_(link),
      powerStateHandler_(link.addPushReader("notification", notificationNamed(sim::notifications::powerStateDidChange),
                                            [this](std::monostate change) { powerStateChanges_.send(change); })),
      thermalStateHandler_(
          link.addPushReader("notification", notificationNamed(sim::notifications::thermalStateDidChange),
                             [this](std::monostate change) { thermalStateChanges_.send(change); })) {
    // Subscribing comes last, when both readers are ready to take a push.
    link_.call(sim::callNames::notifications::subscribe);
}

SimulatedProcessPowerInfo::~SimulatedProcessPowerInfo() {
    link_.removePushHandler(thermalStateHandler_);
    link_.removePushHandler(powerStateHandler_);
}

bool SimulatedProcessPowerInfo::isLowPowerModeEnabled() {
    const nlohmann::json on = processPowerField(link_, "lowPowerMode");
    return on.is_boolean() && on.get<bool>();
}

ThermalState SimulatedProcessPowerInfo::thermalState() {
    const nlohmann::json state = processPowerField(link_, "thermalState");
    // A missing field, a value that is not text and an unknown name are each read as nominal.
    return state.is_string() ? sim::thermalStateNamed(state.get<std::string>()).value_or(ThermalState::nominal)
                             : ThermalState::nominal;
}

}  // namespace vell
