#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"
#include "Simulator/Service/WindowDescription.h"

#include "Platform/WindowServer/CGError.h"

namespace vell::sim {

namespace calls = callNames::windowServer;

namespace {

using nlohmann::json;

constexpr int kFullScreenSpaceType = 4;
// CGSSpaceGetType numbers Spaces otherwise than the managed display Spaces do.
constexpr int kFullScreenSpaceGetType = 2;

int spaceGetType(const World& world, SpaceID id) {
    for (const Display& display : world.displays()) {
        for (const Space& space : display.spaces) {
            if (space.id == id) return space.kind == SpaceKind::fullScreen ? kFullScreenSpaceGetType : 0;
        }
    }
    return 0;
}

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

void addWindowServerCalls(CallTable& table) {
    table[calls::setConnectionProperty] = [](CallContext& call) {
        call.session.connectionProperties[call.args.at("key").get<std::string>()] = call.args.value("value", json());
        return Reply::success();
    };
    table[calls::connectionProperty] = [](CallContext& call) {
        const auto& properties = call.session.connectionProperties;
        const auto found = properties.find(call.args.at("key").get<std::string>());
        return Reply::success(found == properties.end() ? json() : found->second);
    };
    table[calls::activeDisplays] = [](CallContext& call) {
        json ids = json::array();
        for (const Display& display : call.world.displays()) ids.push_back(display.id);
        return Reply::success(ids);
    };
    table[calls::mainDisplay] = [](CallContext& call) { return Reply::success(call.world.mainDisplay()); };
    table[calls::displayBounds] = [](CallContext& call) {
        const Display* display = call.world.display(requireExactInteger<DisplayID>(call.args.at("display")));
        return Reply::success(codec::encode(display ? display->frame : Rect{}));
    };
    table[calls::displayUUID] = [](CallContext& call) {
        const Display* display = call.world.display(requireExactInteger<DisplayID>(call.args.at("display")));
        return Reply::success(display ? json(display->uuid) : json());
    };
    table[calls::displayIsInMirrorSet] = [](CallContext& call) {
        return Reply::success(call.world.isInMirrorSet(requireExactInteger<DisplayID>(call.args.at("display"))));
    };
    table[calls::activeMenuBarDisplayIdentifier] = [](CallContext& call) {
        const Display* display = call.world.display(call.world.activeMenuBarDisplay());
        return Reply::success(display ? json(display->uuid) : json());
    };
    table[calls::processForPID] = [](CallContext& call) {
        return Reply::success(call.world.process(requireExactInteger<Pid>(call.args.at("pid"))) ? 0 : kProcessNotFound);
    };
    table[calls::isAppUnresponsive] = [](CallContext& call) {
        const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
        return Reply::success(process && process->unresponsive);
    };
    table[calls::setAppIsUnresponsiveNotificationTimeout] = [](CallContext& call) {
        call.world.setUnresponsiveNotificationTimeout(call.args.at("seconds").get<double>());
        return Reply::success();
    };
    table[calls::managedDisplayCurrentSpace] = [](CallContext& call) {
        const Display* display = call.world.displayWithUUID(call.args.at("display").get<std::string>());
        return Reply::success(display ? display->currentSpace : 0);
    };
    table[calls::activeSpace] = [](CallContext& call) { return Reply::success(call.world.activeSpace()); };
    table[calls::spaceType] = [](CallContext& call) {
        return Reply::success(spaceGetType(call.world, requireExactInteger<SpaceID>(call.args.at("space"))));
    };
    // An application's own windows: the process that orders one in owns it, and only it can order it out.
    table[calls::orderInWindow] = [](CallContext& call) {
        return Reply::success(call.world.openWindow(call.process(), call.args.at("title").get<std::string>(),
                                                    codec::decodeRect(call.args.at("bounds")),
                                                    requireExactInteger<WindowLevel>(call.args.at("level")),
                                                    call.args.at("ignoresMouseEvents").get<bool>()));
    };
    table[calls::orderOutWindow] = [](CallContext& call) {
        const WindowNumber number = requireExactInteger<WindowNumber>(call.args.at("window"));
        const Window* window = call.world.windows().find(number);
        if (!window || window->owner != call.process()) throw std::invalid_argument("not a window of the caller");
        call.world.closeWindow(number);
        return Reply::success();
    };
    table[calls::copySpacesForWindows] = [](CallContext& call) {
        json spaces = json::array();
        for (const auto number : call.args.at("windows").get<std::vector<WindowNumber>>()) {
            for (const SpaceID space : call.world.spacesOfWindow(number)) {
                if (std::find(spaces.begin(), spaces.end(), space) == spaces.end()) spaces.push_back(space);
            }
        }
        return Reply::success(spaces);
    };
    table[calls::copyManagedDisplaySpaces] = [](CallContext& call) {
        return Reply::success(managedDisplaySpaces(call.world));
    };
    table[calls::screenRectForWindow] = [](CallContext& call) {
        const Window* window = namedWindow(call);
        return window ? Reply::success(codec::encode(window->bounds)) : windowFailure();
    };
    table[calls::windowLevel] = [](CallContext& call) {
        const Window* window = namedWindow(call);
        return window ? Reply::success(window->level) : windowFailure();
    };
    table[calls::windowCount] = [](CallContext& call) { return Reply::success(call.world.windows().count()); };
    table[calls::onScreenWindowCount] = [](CallContext& call) {
        return Reply::success(onScreenWindows(call.world).size());
    };
    table[calls::onScreenWindowList] = [](CallContext& call) {
        return Reply::success(windowNumbers(onScreenWindows(call.world)));
    };
    table[calls::processMenuBarWindowList] = [](CallContext& call) {
        return Reply::success(windowNumbers(call.world.menuBarWindows()));
    };
    table[calls::windowDescriptions] = [](CallContext& call) {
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
