/*
 * Answers the window server's calls about displays, Spaces and windows, and carries out the
 * changes a process makes to its own windows. Queries read the World and encode the result as
 * JSON. Changes to an existing window first go through ownWindow, which ties the window to the
 * process of the calling session. Helpers throw on bad arguments and rely on
 * WorldService::dispatch to make a failure reply of it. Connection properties are the exception to
 * World state: they live in the session and go with it.
 */
#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"
#include "Simulator/Service/Scenario.h"
#include "Simulator/Service/WindowDescription.h"

#include "Platform/WindowServer/CGError.h"

namespace vell::sim {

namespace windowServerCalls = callNames::windowServer;

namespace {

using nlohmann::json;

// The type of a full-screen Space in the managed display records; other Spaces have 0 there.
constexpr int kFullScreenSpaceType = 4;
// CGSSpaceGetType numbers Spaces otherwise than the managed display Spaces do.
constexpr int kFullScreenSpaceGetType = 2;

// Looks through the Spaces of the displays in turn. An id that no display has answers 0, the same
// as a Space that is not full screen, so 0 does not prove that the Space exists.
int spaceGetType(const World& world, SpaceID id) {
    for (const Display& display : world.displays()) {
        for (const Space& space : display.spaces) {
            if (space.id == id) return space.kind == SpaceKind::fullScreen ? kFullScreenSpaceGetType : 0;
        }
    }
    return 0;
}

// The id stands under both keys, so a reader of either finds the same Space. The type follows the
// managed numbering: a full-screen Space is 4 here but 2 from spaceGetType.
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
        // The current Space is dereferenced without a check, so a display's currentSpace must name
        // one of the display's own Spaces. Its record appears twice, once by itself and once in
        // the list.
        displays.push_back({{"Display Identifier", display.uuid},
                            {"Current Space", spaceRecord(*display.space(display.currentSpace))},
                            {"Spaces", spaces}});
    }
    return displays;
}

// Finds a window whoever owns it, for calls that just read. The result is null for an unknown
// number, which callers must check; a missing or inexact number throws instead.
const Window* namedWindow(const CallContext& call) {
    return call.world.windows().find(requireExactInteger<WindowNumber>(call.args.at("window")));
}

json windowNumbers(const std::vector<WindowNumber>& numbers) { return numbers; }

Reply windowFailure() { return Reply::failure(static_cast<std::int32_t>(CGError::illegalArgument), "no such window"); }

// The window the call names, which must be one of the caller's own.
WindowNumber ownWindow(const CallContext& call) {
    const WindowNumber number = requireExactInteger<WindowNumber>(call.args.at("window"));
    const Window* window = call.world.windows().find(number);
    // An unknown window and another process's window get the same refusal, so the answer does not
    // tell which it was. A connection that is not a process is refused by process() itself.
    if (!window || window->owner != call.process()) throw std::invalid_argument("not a window of the caller");
    return number;
}

// The level and ignoresMouseEvents must be given; the other traits have defaults. Arguments with
// just those two describe a window without shadow, blur or rounded corners and with collection
// behavior 0. That default is wrapped as JSON because requireExactInteger takes the JSON value,
// not a number.
OwnWindowTraits ownWindowTraits(const json& args) {
    return {.level = requireExactInteger<WindowLevel>(args.at("level")),
            .ignoresMouseEvents = args.at("ignoresMouseEvents").get<bool>(),
            .preventsActivation = args.value("preventsActivation", false),
            .collectionBehavior = requireExactInteger<std::uint64_t>(args.value("collectionBehavior", json(0))),
            .hasShadow = args.value("hasShadow", false),
            .backgroundBlurRadius = args.value("backgroundBlurRadius", 0.0),
            .cornerRadius = args.value("cornerRadius", 0.0)};
}

}  // namespace

void addWindowServerCalls(CallTable& table) {
    table[windowServerCalls::setConnectionProperty] = [](CallContext& call) {
        // Setting a key again replaces its value, and a call without a value stores null.
        call.session.connectionProperties[call.args.at("key").get<std::string>()] = call.args.value("value", json());
        return Reply::success();
    };
    table[windowServerCalls::connectionProperty] = [](CallContext& call) {
        const auto& properties = call.session.connectionProperties;
        const auto found = properties.find(call.args.at("key").get<std::string>());
        // A key that was not set answers null, just like one that was set to null.
        return Reply::success(found == properties.end() ? json() : found->second);
    };
    table[windowServerCalls::activeDisplays] = [](CallContext& call) {
        json ids = json::array();
        for (const Display& display : call.world.displays()) ids.push_back(display.id);
        return Reply::success(ids);
    };
    table[windowServerCalls::mainDisplay] = [](CallContext& call) { return Reply::success(call.world.mainDisplay()); };
    table[windowServerCalls::displayBounds] = [](CallContext& call) {
        const Display* display = call.world.display(requireExactInteger<DisplayID>(call.args.at("display")));
        // An unknown display is no failure here: it answers with a default Rect.
        return Reply::success(codec::encode(display ? display->frame : Rect{}));
    };
    table[windowServerCalls::displayUUID] = [](CallContext& call) {
        const Display* display = call.world.display(requireExactInteger<DisplayID>(call.args.at("display")));
        return Reply::success(display ? json(display->uuid) : json());
    };
    table[windowServerCalls::displayIsInMirrorSet] = [](CallContext& call) {
        return Reply::success(call.world.isInMirrorSet(requireExactInteger<DisplayID>(call.args.at("display"))));
    };
    table[windowServerCalls::activeMenuBarDisplayIdentifier] = [](CallContext& call) {
        // The World gives the display's number, while callers expect its UUID, hence the second
        // lookup.
        const Display* display = call.world.display(call.world.activeMenuBarDisplay());
        return Reply::success(display ? json(display->uuid) : json());
    };
    table[windowServerCalls::processForPID] = [](CallContext& call) {
        // The status code is the value of a successful reply: 0 when the process exists,
        // kProcessNotFound when it does not. A failed reply would mean that the call itself went
        // wrong.
        return Reply::success(call.world.process(requireExactInteger<Pid>(call.args.at("pid"))) ? 0 : kProcessNotFound);
    };
    table[windowServerCalls::isAppUnresponsive] = [](CallContext& call) {
        const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
        // An unknown pid counts as responsive and answers false.
        return Reply::success(process && process->unresponsive);
    };
    table[windowServerCalls::setAppIsUnresponsiveNotificationTimeout] = [](CallContext& call) {
        call.world.setUnresponsiveNotificationTimeout(call.args.at("seconds").get<double>());
        return Reply::success();
    };
    table[windowServerCalls::managedDisplayCurrentSpace] = [](CallContext& call) {
        const Display* display = call.world.displayWithUUID(call.args.at("display").get<std::string>());
        // An unknown display UUID answers Space 0 instead of failing.
        return Reply::success(display ? display->currentSpace : 0);
    };
    table[windowServerCalls::activeSpace] = [](CallContext& call) { return Reply::success(call.world.activeSpace()); };
    table[windowServerCalls::spaceType] = [](CallContext& call) {
        return Reply::success(spaceGetType(call.world, requireExactInteger<SpaceID>(call.args.at("space"))));
    };
    // An application's own windows: the process that orders one in owns it, and only it can order it out.
    table[windowServerCalls::orderInWindow] = [](CallContext& call) {
        // The owner comes from the session and not from the arguments, so a caller cannot open a
        // window in another process's name. The arguments are read before openWindow runs, so a
        // bad title, level or bounds opens nothing.
        return Reply::success(call.world.openWindow(call.process(), call.args.at("title").get<std::string>(),
                                                    windowBoundsFrom(call.args.at("bounds")),
                                                    ownWindowTraits(call.args)));
    };
    table[windowServerCalls::orderOutWindow] = [](CallContext& call) {
        call.world.closeWindow(ownWindow(call));
        return Reply::success();
    };
    table[windowServerCalls::setWindowBounds] = [](CallContext& call) {
        // The bounds are read by the same function as in orderInWindow, so both calls accept the
        // same form.
        call.world.moveWindow(ownWindow(call), windowBoundsFrom(call.args.at("bounds")));
        return Reply::success();
    };
    table[windowServerCalls::setWindowImage] = [](CallContext& call) {
        call.world.setWindowImage(ownWindow(call), codec::decodeImage(call.args.at("image")));
        return Reply::success();
    };
    table[windowServerCalls::updateWindowImage] = [](CallContext& call) {
        // Unlike setWindowImage, this passes a position along with the image; x and y must be
        // exact integers, and a fraction is refused.
        call.world.updateWindowImage(ownWindow(call), requireExactInteger<int>(call.args.at("x")),
                                     requireExactInteger<int>(call.args.at("y")), codec::decodeImage(call.args.at("image")));
        return Reply::success();
    };
    table[windowServerCalls::setWindowTitle] = [](CallContext& call) {
        call.world.setWindowTitle(ownWindow(call), call.args.at("title").get<std::string>());
        return Reply::success();
    };
    table[windowServerCalls::setWindowLevel] = [](CallContext& call) {
        call.world.setWindowLevel(ownWindow(call), requireExactInteger<WindowLevel>(call.args.at("level")));
        return Reply::success();
    };
    table[windowServerCalls::setWindowAlpha] = [](CallContext& call) {
        call.world.setWindowAlpha(ownWindow(call), call.args.at("alpha").get<double>());
        return Reply::success();
    };
    table[windowServerCalls::setWindowHasShadow] = [](CallContext& call) {
        call.world.setWindowHasShadow(ownWindow(call), call.args.at("hasShadow").get<bool>());
        return Reply::success();
    };
    table[windowServerCalls::setWindowBackgroundBlurRadius] = [](CallContext& call) {
        call.world.setWindowBackgroundBlurRadius(ownWindow(call), call.args.at("radius").get<double>());
        return Reply::success();
    };
    table[windowServerCalls::makeKeyWindow] = [](CallContext& call) {
        call.world.makeKeyWindow(ownWindow(call));
        return Reply::success();
    };
    table[windowServerCalls::copySpacesForWindows] = [](CallContext& call) {
        json spaces = json::array();
        // Collects the Spaces of the listed windows without repeats, in the order they are first
        // met. With one window on Spaces 3 and 5 and another on 5 and 7, the answer is 3, 5, 7.
        for (const auto number : call.args.at("windows").get<std::vector<WindowNumber>>()) {
            for (const SpaceID space : call.world.spacesOfWindow(number)) {
                if (std::find(spaces.begin(), spaces.end(), space) == spaces.end()) spaces.push_back(space);
            }
        }
        return Reply::success(spaces);
    };
    table[windowServerCalls::copyManagedDisplaySpaces] = [](CallContext& call) {
        return Reply::success(managedDisplaySpaces(call.world));
    };
    table[windowServerCalls::screenRectForWindow] = [](CallContext& call) {
        const Window* window = namedWindow(call);
        // Uses the presented bounds, as describeWindow does, so this call and the window
        // descriptions agree on where a window is.
        return window ? Reply::success(codec::encode(call.world.presentedBounds(*window))) : windowFailure();
    };
    table[windowServerCalls::windowLevel] = [](CallContext& call) {
        const Window* window = namedWindow(call);
        return window ? Reply::success(window->level) : windowFailure();
    };
    // Counts the windows of the World whether or not they are on screen; onScreenWindowCount has
    // the narrower number.
    table[windowServerCalls::windowCount] = [](CallContext& call) { return Reply::success(call.world.windows().count()); };
    table[windowServerCalls::onScreenWindowCount] = [](CallContext& call) {
        return Reply::success(call.world.onScreenWindows().size());
    };
    table[windowServerCalls::onScreenWindowList] = [](CallContext& call) {
        return Reply::success(windowNumbers(call.world.onScreenWindows()));
    };
    table[windowServerCalls::processMenuBarWindowList] = [](CallContext& call) {
        return Reply::success(windowNumbers(call.world.menuBarWindows()));
    };
    table[windowServerCalls::windowDescriptions] = [](CallContext& call) {
        json descriptions = json::array();
        for (const auto number : call.args.at("windows").get<std::vector<WindowNumber>>()) {
            // Numbers without a window are skipped, so the reply can be shorter than the request
            // and must be matched by window number, not by position.
            if (const Window* window = call.world.windows().find(number)) {
                // Takes the session's optional process, not call.process(), so a connection that
                // is not a process still gets descriptions instead of an error.
                descriptions.push_back(describeWindowFor(call.world, *window, call.session.process));
            }
        }
        return Reply::success(descriptions);
    };
}

}  // namespace vell::sim
