#include "Simulator/Protocol/ThermalStateNames.h"
#include "Simulator/Service/CallTable.h"
#include "Simulator/Service/Scenario.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

ThermalState thermalStateIn(const json& value) {
    const auto state = value.is_string() ? thermalStateNamed(value.get<std::string>()) : std::nullopt;
    if (!state) throw std::invalid_argument("thermalState: expected nominal, fair, serious or critical");
    return *state;
}

std::vector<json> powerSourcesIn(const json& value) {
    if (!value.is_array()) throw std::invalid_argument("powerSources: expected a list of descriptions");
    return value.get<std::vector<json>>();
}

// Every condition as [scenario key, value] pairs, in a fixed order.
json describeSystemState(const World& world) {
    const auto highPowerMode = world.highPowerMode();
    return json::array({
        json::array({"powerSources", world.powerSources()}),
        json::array({"lowPowerMode", world.lowPowerMode()}),
        json::array({"highPowerMode", highPowerMode ? json(*highPowerMode) : json()}),
        json::array({"thermalState", std::string(thermalStateName(world.thermalState()))}),
    });
}

}  // namespace

void loadSystemStateFrom(World& world, const json& scenario) {
    if (scenario.contains("powerSources")) world.setPowerSources(powerSourcesIn(scenario.at("powerSources")));
    if (scenario.contains("highPowerMode")) {
        const json& mode = scenario.at("highPowerMode");
        if (!mode.is_boolean() && !mode.is_null()) throw std::invalid_argument("highPowerMode: expected true, false or null");
        world.setHighPowerMode(mode.is_null() ? std::nullopt : std::optional<bool>(mode.get<bool>()));
    }
    if (scenario.contains("lowPowerMode")) {
        const json& on = scenario.at("lowPowerMode");
        if (!on.is_boolean()) throw std::invalid_argument("lowPowerMode: expected true or false");
        world.setLowPowerMode(on.get<bool>());
    }
    if (scenario.contains("thermalState")) world.setThermalState(thermalStateIn(scenario.at("thermalState")));
}

void addSystemCalls(CallTable& calls) {
    calls[callNames::system::powerSources] = [](CallContext& call) { return Reply::success(call.world.powerSources()); };
    // The changes reach every process that subscribed to the notifications; the call is the source's making, which a
    // fault refuses.
    calls[callNames::system::createPowerSourceNotification] = [](CallContext&) { return Reply::success(); };
    calls[callNames::system::processPower] = [](CallContext& call) {
        return Reply::success(json{{"lowPowerMode", call.world.lowPowerMode()},
                                   {"thermalState", std::string(thermalStateName(call.world.thermalState()))}});
    };
    calls[callNames::system::createStore] = [](CallContext& call) {
        call.world.openStoreConnection(call.args.at("name").get<std::string>());
        return Reply::success();
    };
    calls[callNames::system::watchStoreKeys] = [](CallContext& call) {
        // The keys are read to refuse those that are no list of text; the caller's connection filters the changes.
        static_cast<void>(call.args.at("keys").get<std::vector<std::string>>());
        return Reply::success();
    };
    calls[callNames::system::copyStoreValue] = [](CallContext& call) {
        return Reply::success(call.world.storeValue(call.args.at("key").get<std::string>()));
    };

    calls[callNames::control::setPowerSources] = [](CallContext& call) {
        call.world.setPowerSources(powerSourcesIn(call.args.at("powerSources")));
        return Reply::success();
    };
    calls[callNames::control::setEnergyMode] = [](CallContext& call) {
        call.world.setEnergyMode(call.args.at("energyMode").get<std::string>());
        return Reply::success();
    };
    calls[callNames::control::setThermalState] = [](CallContext& call) {
        call.world.setThermalState(thermalStateIn(call.args.at("thermalState")));
        return Reply::success();
    };
    calls[callNames::control::systemState] = [](CallContext& call) { return Reply::success(describeSystemState(call.world)); };
}

}  // namespace vell::sim
