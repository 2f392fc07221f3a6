#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Service/CallTable.h"
#include "Simulator/Service/Codec.h"
#include "Simulator/Service/WindowDescription.h"

#include "Platform/WindowServer/CGError.h"

namespace vell::sim {

namespace {

using nlohmann::json;

constexpr int kFullScreenSpaceType = 4;

json spaceRecord(const Space& space) {
    return {{"id64", space.id},
            {"ManagedSpaceID", space.id},
            {"uuid", space.uuid},
            {"type", space.kind == SpaceKind::fullScreen ? kFullScreenSpaceType : 0}};
}

json managedDisplaySpaces(const World& world) {
    json displays = json::array();
    for (const Display& display : world.displays()) {
        json spaces = json::array();
        for (const Space& space : display.spaces) spaces.push_back(spaceRecord(space));
        displays.push_back({{"Display Identifier", display.uuid},
                            {"Current Space", spaceRecord(*display.space(display.currentSpace))},
                            {"Spaces", spaces}});
    }
    return displays;
}

const Window* namedWindow(const CallContext& call) {
    return call.world.windows().find(requireExactInteger<WindowNumber>(call.args.at("window")));
}

json windowNumbers(const std::vector<WindowNumber>& numbers) { return numbers; }

std::vector<WindowNumber> onScreenWindows(const World& world) {
    std::vector<WindowNumber> numbers;
    for (const WindowNumber number : world.windows().frontToBack()) {
        if (world.windows().find(number)->onScreen) numbers.push_back(number);
    }
    return numbers;
}

Reply windowFailure() { return Reply::failure(static_cast<std::int32_t>(CGError::illegalArgument), "no such window"); }

}  // namespace

void addWindowServerCalls(CallTable& calls) {
    calls["windowServer.setConnectionProperty"] = [](CallContext& call) {
        call.session.connectionProperties[call.args.at("key").get<std::string>()] = call.args.value("value", json());
        return Reply::success();
    };
    calls["windowServer.connectionProperty"] = [](CallContext& call) {
        const auto& properties = call.session.connectionProperties;
        const auto found = properties.find(call.args.at("key").get<std::string>());
        return Reply::success(found == properties.end() ? json() : found->second);
    };
    calls["windowServer.activeDisplays"] = [](CallContext& call) {
        json ids = json::array();
        for (const Display& display : call.world.displays()) ids.push_back(display.id);
        return Reply::success(ids);
    };
    calls["windowServer.mainDisplay"] = [](CallContext& call) { return Reply::success(call.world.mainDisplay()); };
    calls["windowServer.displayBounds"] = [](CallContext& call) {
        const Display* display = call.world.display(requireExactInteger<DisplayID>(call.args.at("display")));
        return Reply::success(codec::encode(display ? display->frame : Rect{}));
    };
    calls["windowServer.displayUUID"] = [](CallContext& call) {
        const Display* display = call.world.display(requireExactInteger<DisplayID>(call.args.at("display")));
        return Reply::success(display ? json(display->uuid) : json());
    };
    calls["windowServer.activeMenuBarDisplayIdentifier"] = [](CallContext& call) {
        const Display* display = call.world.display(call.world.activeMenuBarDisplay());
        return Reply::success(display ? json(display->uuid) : json());
    };
    calls["windowServer.processForPID"] = [](CallContext& call) {
        return Reply::success(call.world.process(requireExactInteger<Pid>(call.args.at("pid"))) ? 0 : kProcessNotFound);
    };
    calls["windowServer.isAppUnresponsive"] = [](CallContext& call) {
        const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
        return Reply::success(process && process->unresponsive);
    };
    calls["windowServer.managedDisplayCurrentSpace"] = [](CallContext& call) {
        const Display* display = call.world.displayWithUUID(call.args.at("display").get<std::string>());
        return Reply::success(display ? display->currentSpace : 0);
    };
    calls["windowServer.activeSpace"] = [](CallContext& call) { return Reply::success(call.world.activeSpace()); };
    calls["windowServer.copySpacesForWindows"] = [](CallContext& call) {
        json spaces = json::array();
        for (const auto number : call.args.at("windows").get<std::vector<WindowNumber>>()) {
            for (const SpaceID space : call.world.spacesOfWindow(number)) {
                if (std::find(spaces.begin(), spaces.end(), space) == spaces.end()) spaces.push_back(space);
            }
        }
        return Reply::success(spaces);
    };
    calls["windowServer.copyManagedDisplaySpaces"] = [](CallContext& call) {
        return Reply::success(managedDisplaySpaces(call.world));
    };
    calls["windowServer.screenRectForWindow"] = [](CallContext& call) {
        const Window* window = namedWindow(call);
        return window ? Reply::success(codec::encode(window->bounds)) : windowFailure();
    };
    calls["windowServer.windowLevel"] = [](CallContext& call) {
        const Window* window = namedWindow(call);
        return window ? Reply::success(window->level) : windowFailure();
    };
    calls["windowServer.windowCount"] = [](CallContext& call) { return Reply::success(call.world.windows().count()); };
    calls["windowServer.onScreenWindowCount"] = [](CallContext& call) {
        return Reply::success(onScreenWindows(call.world).size());
    };
    calls["windowServer.onScreenWindowList"] = [](CallContext& call) {
        return Reply::success(windowNumbers(onScreenWindows(call.world)));
    };
    calls["windowServer.processMenuBarWindowList"] = [](CallContext& call) {
        return Reply::success(windowNumbers(call.world.menuBarWindows()));
    };
    calls["windowServer.windowDescriptions"] = [](CallContext& call) {
        json descriptions = json::array();
        for (const auto number : call.args.at("windows").get<std::vector<WindowNumber>>()) {
            if (const Window* window = call.world.windows().find(number)) {
                descriptions.push_back(describeWindowFor(call.world, *window, call.session.process));
            }
        }
        return Reply::success(descriptions);
    };
}

}  // namespace vell::sim
