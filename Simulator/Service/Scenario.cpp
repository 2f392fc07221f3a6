#include "Simulator/Service/Scenario.h"

#include "Simulator/Service/Codec.h"

#include <fmt/format.h>

#include <map>

namespace vell::sim {

namespace {

using nlohmann::json;

Rect rectFrom(const json& value) {
    const auto numbers = value.get<std::vector<double>>();
    if (numbers.size() != 4) throw ScenarioError("expected [x, y, width, height]");
    return makeRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// Runs one step of loading and puts the entry's path in front of whatever goes wrong.
template <typename Step>
void within(const std::string& path, Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        throw ScenarioError(path + ": " + error.what());
    }
}

}  // namespace

DisplayID attachDisplayFrom(World& world, const json& entry) {
    DisplayDescription description;
    description.name = entry.value("name", description.name);
    const auto size = entry.at("size").get<std::vector<double>>();
    if (size.size() != 2) throw ScenarioError("size: expected [width, height]");
    description.size = {size[0], size[1]};
    if (entry.contains("origin")) {
        const auto origin = entry.at("origin").get<std::vector<double>>();
        if (origin.size() != 2) throw ScenarioError("origin: expected [x, y]");
        description.origin = Point{origin[0], origin[1]};
    }
    description.backingScale = entry.value("scale", description.backingScale);
    if (entry.contains("menuBarHeight")) description.menuBarHeight = entry.at("menuBarHeight").get<double>();
    if (entry.contains("notch")) {
        description.notch = Notch{entry.at("notch").at("width").get<double>(), entry.at("notch").at("height").get<double>()};
    }
    description.spaces = entry.value("spaces", 1);
    const DisplayID id = world.attachDisplay(description);
    for (int index = 0; index < entry.value("fullScreenSpaces", 0); ++index) world.addSpace(id, SpaceKind::fullScreen);
    return id;
}

Pid launchApplicationFrom(World& world, const json& entry) {
    ApplicationDescription description;
    description.bundleIdentifier = entry.at("bundleIdentifier").get<std::string>();
    description.name = entry.at("name").get<std::string>();
    description.bundlePath = entry.value("bundlePath", std::string());
    description.activationPolicy = codec::decodeActivationPolicy(entry.value("activationPolicy", json("regular")));
    const Pid pid = world.launch(description);
    for (const json& window : entry.value("windows", json::array())) {
        world.openWindow(pid, window.at("title").get<std::string>(), rectFrom(window.at("bounds")));
    }
    return pid;
}

StatusItemID addItemFrom(World& world, Pid owner, const json& entry) {
    StatusItemDescription description;
    description.autosaveName = entry.value("autosaveName", std::string());
    description.length = entry.value("length", description.length);
    description.title = entry.value("title", std::string());
    if (entry.contains("glyph")) description.glyph = entry.at("glyph").get<std::string>();
    description.movable = entry.value("movable", true);
    const std::string& application = world.process(owner)->name;
    description.menu = entry.value("menu", std::vector<std::string>{"About " + application, "Settings...", "Quit " + application});
    if (entry.contains("hostedFor")) {
        const auto host = entry.at("hostedFor").get<std::string>();
        const Process* hosted = world.processWithBundleIdentifier(host);
        if (!hosted) throw ScenarioError("hostedFor names no running application: " + host);
        description.hostedFor = hosted->pid;
    }
    const std::string domain = world.process(owner)->bundleIdentifier;
    const std::string name = description.autosaveName;
    if (entry.contains("position")) {
        world.setDefault(domain, DefaultsStore::statusItemKey(kPreferredPositionKey, name), entry.at("position"));
    }
    if (entry.contains("visible")) {
        world.setDefault(domain, DefaultsStore::statusItemKey(kVisibleKey, name), entry.at("visible").get<bool>());
    }
    return world.createStatusItem(owner, description);
}

void loadScenario(World& world, const json& scenario) {
    within("scenario", [&] {
        if (!scenario.is_object()) throw ScenarioError("expected an object");
        world.setItemSpacing(scenario.value("itemSpacing", world.itemSpacing()));
    });
    const json displays = scenario.value("displays", json::array());
    for (std::size_t index = 0; index < displays.size(); ++index) {
        within(fmt::format("displays[{}]", index), [&] { attachDisplayFrom(world, displays[index]); });
    }
    const json defaults = scenario.value("defaults", json::object());
    for (const auto& [domain, keys] : defaults.items()) {
        for (const auto& [key, value] : keys.items()) world.setDefault(domain, key, value);
    }
    const json applications = scenario.value("applications", json::array());
    std::vector<Pid> pids;
    for (std::size_t index = 0; index < applications.size(); ++index) {
        within(fmt::format("applications[{}]", index), [&] { pids.push_back(launchApplicationFrom(world, applications[index])); });
    }
    for (std::size_t index = 0; index < applications.size(); ++index) {
        const json& application = applications[index];
        const Pid pid = pids[index];
        const json items = application.value("items", json::array());
        for (std::size_t item = 0; item < items.size(); ++item) {
            within(fmt::format("applications[{}].items[{}]", index, item), [&] { addItemFrom(world, pid, items[item]); });
        }
        if (application.value("frontmost", false)) world.activate(pid);
        if (application.value("unresponsive", false)) world.setUnresponsive(pid, true);
    }
}

nlohmann::json parseScenario(std::string_view text) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& error) {
        throw ScenarioError(std::string("not JSON: ") + error.what());
    }
}

}  // namespace vell::sim
