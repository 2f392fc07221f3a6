/*
 * Answers calls about the machine's condition, from power and heat to the network, a key-value
 * store and mounted volumes, and lets a scenario or a control call change it. The handlers keep
 * nothing themselves: they read and write the World carried by the CallContext. Power sources and
 * thermal states pass the same checks whichever way they come in, and bad input throws. Inside a
 * call, WorldService::dispatch turns the exception into a failure reply, while loadSystemStateFrom
 * lets it pass to its caller.
 */
#include "Simulator/Protocol/ThermalStateNames.h"
#include "Simulator/Service/CallTable.h"
#include "Simulator/Service/Scenario.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

// The file manager's answer for a URL with no volume behind it (NSFileReadNoSuchFileError).
constexpr std::int32_t kNoSuchVolume = 260;

// A value that is not text and a name that is not known both end up as no state, so the one check
// below refuses either.
ThermalState thermalStateIn(const json& value) {
    const auto state = value.is_string() ? thermalStateNamed(value.get<std::string>()) : std::nullopt;
    if (!state) throw std::invalid_argument("thermalState: expected nominal, fair, serious or critical");
    return *state;
}

// Checks the outer list alone; the descriptions inside are passed on as the JSON they came as.
std::vector<json> powerSourcesIn(const json& value) {
    if (!value.is_array()) throw std::invalid_argument("powerSources: expected a list of descriptions");
    return value.get<std::vector<json>>();
}

// Absent text becomes null, so the key stays in the description and a volume without a name
// differs from one with an empty name.
json optionalVolumeText(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

// The state listing and volumeResourceValues both build on this, so a key added here shows up in
// both unless volumeResourceValues erases it.
json volumeDescription(const Volume& volume) {
    return json{{"mountPoint", volume.mountPoint},  {"name", optionalVolumeText(volume.name)},
                {"uuid", optionalVolumeText(volume.uuid)}, {"internal", volume.isInternal},
                {"removable", volume.isRemovable}, {"ejectable", volume.isEjectable},
                {"local", volume.isLocal},        {"hidden", volume.isHidden}};
}

// A volume the person mounts by name: an external disk unless said otherwise.
Volume volumeNamedIn(const json& args) {
    const auto name = args.at("name").get<std::string>();
    // The name becomes one path component: "Backup" is mounted at /Volumes/Backup. A slash would
    // put the mount point a folder deeper, and an empty name would leave just /Volumes/.
    if (name.empty() || name.find('/') != std::string::npos) throw std::invalid_argument("a volume's name is a word without /");
    // A missing uuid leaves the volume without one, but a null uuid throws, since null does not
    // convert to text. isHidden is not read from the arguments and keeps its default.
    return Volume{.mountPoint = "/Volumes/" + name,
                  .name = name,
                  .uuid = args.contains("uuid") ? std::optional(args.at("uuid").get<std::string>()) : std::nullopt,
                  .isInternal = args.value("internal", false),
                  .isRemovable = args.value("removable", false),
                  .isEjectable = args.value("ejectable", false),
                  .isLocal = args.value("local", true)};
}

// Hidden volumes are included and marked as such, whereas the mountedVolumes call leaves them out.
json mountedVolumeDescriptions(const World& world) {
    json descriptions = json::array();
    for (const Volume& volume : world.volumes()) descriptions.push_back(volumeDescription(volume));
    return descriptions;
}

// Every condition as [scenario key, value] pairs, in a fixed order.
json describeSystemState(const World& world) {
    const auto highPowerMode = world.highPowerMode();
    // Pairs in a list keep the order written here, while a JSON object would sort its keys. The
    // explicit json::array matters: a plain brace list of [text, value] pairs would be read as an
    // object.
    json described = json::array({
        json::array({"powerSources", world.powerSources()}),
        json::array({"lowPowerMode", world.lowPowerMode()}),
        json::array({"highPowerMode", highPowerMode ? json(*highPowerMode) : json()}),
        json::array({"thermalState", std::string(thermalStateName(world.thermalState()))}),
        json::array({"networkOnline", world.isNetworkOnline()}),
        json::array({"volumes", mountedVolumeDescriptions(world)}),
    });
    for (json& condition : describePolledSystemState(world)) described.push_back(std::move(condition));
    return described;
}

}  // namespace

// A key that the scenario leaves out keeps what the World already has. Keys take effect one after
// another, so when thermalState is refused, the power sources and modes before it are already set.
void loadSystemStateFrom(World& world, const json& scenario) {
    if (scenario.contains("powerSources")) world.setPowerSources(powerSourcesIn(scenario.at("powerSources")));
    if (scenario.contains("highPowerMode")) {
        const json& mode = scenario.at("highPowerMode");
        // Null is a value of its own here: it clears the mode, while a missing key leaves it as it
        // was.
        if (!mode.is_boolean() && !mode.is_null()) throw std::invalid_argument("highPowerMode: expected true, false or null");
        world.setHighPowerMode(mode.is_null() ? std::nullopt : std::optional<bool>(mode.get<bool>()));
    }
    if (scenario.contains("lowPowerMode")) {
        const json& on = scenario.at("lowPowerMode");
        // Checked by hand so that the message names the key.
        if (!on.is_boolean()) throw std::invalid_argument("lowPowerMode: expected true or false");
        world.setLowPowerMode(on.get<bool>());
    }
    if (scenario.contains("thermalState")) world.setThermalState(thermalStateIn(scenario.at("thermalState")));
    loadPolledSystemStateFrom(world, scenario);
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
    // The reachable flag (2) while online; a fault makes the flags unreadable.
    calls[callNames::system::reachabilityFlags] = [](CallContext& call) {
        return Reply::success(call.world.isNetworkOnline() ? 2u : 0u);
    };
    // Reads the same condition as reachabilityFlags, so the two ways of asking agree about the
    // network.
    calls[callNames::system::networkPath] = [](CallContext& call) {
        return Reply::success(json{{"satisfied", call.world.isNetworkOnline()}});
    };
    calls[callNames::system::mountedVolumes] = [](CallContext& call) {
        json mountPoints = json::array();
        for (const Volume& volume : call.world.volumes()) {
            if (!volume.isHidden) mountPoints.push_back(volume.mountPoint);
        }
        return Reply::success(std::move(mountPoints));
    };
    calls[callNames::system::volumeResourceValues] = [](CallContext& call) {
        const Volume* volume = call.world.volumeMountedAt(call.args.at("mountPoint").get<std::string>());
        if (!volume) return Reply::failure(kNoSuchVolume, "no volume is mounted there");
        json values = volumeDescription(*volume);
        // The description is a fresh copy, so erasing from it leaves the World alone. The caller
        // already knows the mount point, having passed it in.
        values.erase("mountPoint");
        values.erase("hidden");
        return Reply::success(std::move(values));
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
    calls[callNames::control::setNetworkOnline] = [](CallContext& call) {
        call.world.setNetworkOnline(call.args.at("online").get<bool>());
        return Reply::success();
    };
    calls[callNames::control::mountVolume] = [](CallContext& call) {
        call.world.mountVolume(volumeNamedIn(call.args));
        return Reply::success();
    };
    calls[callNames::control::unmountVolume] = [](CallContext& call) {
        call.world.unmountVolume(call.args.at("name").get<std::string>());
        return Reply::success();
    };
    calls[callNames::control::renameVolume] = [](CallContext& call) {
        call.world.renameVolume(call.args.at("name").get<std::string>(), call.args.at("newName").get<std::string>());
        return Reply::success();
    };
    calls[callNames::control::systemState] = [](CallContext& call) { return Reply::success(describeSystemState(call.world)); };
}

}  // namespace vell::sim
