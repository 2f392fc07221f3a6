/*
 * Drives and inspects a simulated desktop: pointer and key input, applications, status items,
 * displays, settings and faults. A handler reads its JSON arguments, uses the helpers above the
 * table to turn them into a display, a pid, a status item or modifier flags, acts on the World and
 * wraps the result in a success reply. Bad arguments are reported by throwing, not by a failure
 * reply. The handlers capture nothing, so what lasts from one call to the next lives in the World.
 * A status item is addressed by its window number, which the layout and addItem replies give.
 */
#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"
#include "Simulator/Service/Scenario.h"

#include <map>

namespace vell::sim {

namespace controlCalls = callNames::control;

// Falls back to the display with the active menu bar when `display` is absent. Calls that must not
// act on a default therefore check for the key themselves before coming here. The result refers to
// the World's own display. This form stays outside the unnamed namespace because the display calls
// use it too.
const Display& chosenDisplay(const World& world, const nlohmann::json& args) {
    const DisplayID id = args.value("display", world.activeMenuBarDisplay());
    const Display* display = world.display(id);
    if (!display) throw std::invalid_argument("no display " + std::to_string(id));
    return *display;
}

// A `pid` wins over a `bundleIdentifier` when both are given, and is returned without a look at
// the World, so it may belong to no process. Only the bundle identifier path proves that the
// application runs. With neither key, `at` throws.
Pid applicationNamed(const World& world, const nlohmann::json& name) {
    if (name.contains("pid")) return requireExactInteger<Pid>(name.at("pid"));
    const auto bundleIdentifier = name.at("bundleIdentifier").get<std::string>();
    const Process* process = world.processWithBundleIdentifier(bundleIdentifier);
    if (!process) throw std::invalid_argument("no running application " + bundleIdentifier);
    return process->pid;
}

namespace {

using nlohmann::json;

const Display& chosenDisplay(const CallContext& call) { return chosenDisplay(call.world, call.args); }

// Finds the status item behind the call's `window` argument. A number that belongs to an ordinary
// window is refused just like one that belongs to none.
const StatusItem& itemOfWindow(const CallContext& call) {
    const auto window = requireExactInteger<WindowNumber>(call.args.at("window"));
    const StatusItem* item = call.world.statusItemWithWindow(window);
    if (!item) throw std::invalid_argument("window " + std::to_string(window) + " is not a status item's window");
    return *item;
}

// The application's name sits among the call's own arguments, so `pid` and `bundleIdentifier` are
// reserved keys in each call that uses this.
Pid applicationNamed(const CallContext& call) { return applicationNamed(call.world, call.args); }

// Where a tap listens, as `taps` names it: a stage, or a process's taps or monitors with its identifier.
std::string describeTapLocation(const TapLocation& location) {
    switch (location.kind) {
        case TapLocation::Kind::hid: return "hid";
        case TapLocation::Kind::session: return "session";
        case TapLocation::Kind::annotatedSession: return "annotatedSession";
        case TapLocation::Kind::process: return "process " + std::to_string(location.pid);
        case TapLocation::Kind::localMonitor: return "localMonitor " + std::to_string(location.pid);
        case TapLocation::Kind::globalMonitor: return "globalMonitor " + std::to_string(location.pid);
    }
    // Reached only if `kind` is none of the values above. Leaving out a default label lets the
    // compiler warn about an enumerator without a case.
    return "unknown";
}

// Spells the tap's event mask out as a list of bit numbers: a mask of 0x6 has bits 1 and 2 set and
// gives [1, 2]. A tap without an owner gets a null pid.
json describeTap(const World::TapDescription& tap) {
    json events = json::array();
    const auto mask = static_cast<std::uint64_t>(tap.state.request.mask);
    for (std::uint32_t type = 0; type < 64; ++type) {
        // The shifted one must be 64 bits wide, since shifting a 32-bit value by 32 or more is
        // undefined.
        if (mask & (std::uint64_t{1} << type)) events.push_back(type);
    }
    return {{"tap", tap.state.id},
            {"pid", tap.owner ? json(*tap.owner) : json()},
            {"location", describeTapLocation(tap.state.request.location)},
            {"listenOnly", tap.state.request.options == TapOptions::listenOnly},
            {"events", events},
            {"enabled", tap.state.enabled}};
}

// Describes one status item by its window. The item's window must be among the World's windows, as
// the lookup result is used directly. An owner that is no longer a process and a window without a
// title both come out as empty strings, so the keys are there in either case.
json layoutLine(const World& world, const StatusItem& item) {
    const Window& window = *world.windows().find(item.window);
    const Process* owner = world.process(window.owner);
    return {{"window", window.number},
            {"x", window.bounds.minX()},
            {"width", window.bounds.width()},
            {"pid", window.owner},
            {"owner", owner ? owner->name : ""},
            {"title", window.title.value_or("")},
            {"onScreen", window.onScreen}};
}

// The modifier keys the person holds, by the names vell-sim takes.
EventFlags heldModifiers(const json& names) {
    static const std::map<std::string, EventFlags, std::less<>> byName = {
        {"cmd", EventFlags::command}, {"opt", EventFlags::option}, {"ctrl", EventFlags::control},
        {"shift", EventFlags::shift}};
    // Starts with no flags, so an empty list means no modifiers.
    EventFlags flags{};
    for (const json& name : names) {
        const auto found = byName.find(name.get<std::string>());
        if (found == byName.end()) throw std::invalid_argument("no modifier key " + name.get<std::string>());
        // Flags are joined by a bitwise or, so order and repeats don't matter: ["cmd", "shift",
        // "cmd"] gives command and shift.
        flags = flags | found->second;
    }
    return flags;
}

// The person presses or lets go of the modifier keys named in `modifiers`, or of mouse button `button` (0 to 31).
void changeHeld(World& world, const json& args, bool down) {
    // A `button` takes precedence: if it is there, `modifiers` is not read at all. Without it,
    // `modifiers` is required.
    if (args.contains("button")) {
        const auto button = requireExactInteger<std::uint32_t>(args.at("button"));
        // The number is unsigned, so the upper bound is the only one to check.
        if (button >= World::kMouseButtonCount) throw std::invalid_argument("mouse buttons are numbered 0 to 31");
        down ? world.holdButton(button) : world.releaseButton(button);
        return;
    }
    const EventFlags modifiers = heldModifiers(args.at("modifiers"));
    down ? world.hold(modifiers) : world.release(modifiers);
}

// At most this many clicks in a row: far more than a person makes, few enough not to flood the event queue.
constexpr int kMaximumClickCount = 100;

// Comparing the JSON value itself lets a value that is not a string fall through to the error.
// `dump` can print any type, so 3 is reported as 3 and "middle" with its quotes.
MouseButton clickedButton(const json& name) {
    if (name == "left") return MouseButton::left;
    if (name == "right") return MouseButton::right;
    throw std::invalid_argument("no mouse button " + name.dump());
}

void postClicks(World& world, const json& args) {
    // The default is wrapped in json so that `value` hands back the argument unconverted. With a
    // plain int default the library would turn 2.5 into 2 before the exactness check could see it.
    const int count = requireExactInteger<int>(args.value("count", json(1)));
    if (count < 1 || count > kMaximumClickCount) {
        throw std::invalid_argument("a click count lies between 1 and " + std::to_string(kMaximumClickCount));
    }
    // The remaining arguments are decoded before `click` starts, so a bad location, button or
    // modifier throws without a click having been made. Button and modifiers may be left out: a
    // plain left click is the default.
    world.click(codec::decodePoint(args.at("location")), clickedButton(args.value("button", json("left"))), count,
                heldModifiers(args.value("modifiers", json::array())));
}

// At most this many steps in a drag: far more than a person's hand makes, few enough not to flood the event queue.
constexpr int kMaximumDragSteps = 1000;

// Both end points are required; `steps` is 10 if absent. As with clicks, the count is checked and
// all the arguments are decoded before the World is asked to do anything.
void postPointerDrag(World& world, const json& args) {
    const int steps = requireExactInteger<int>(args.value("steps", json(10)));
    if (steps < 1 || steps > kMaximumDragSteps) {
        throw std::invalid_argument("a drag takes 1 to " + std::to_string(kMaximumDragSteps) + " steps");
    }
    world.dragPointer(codec::decodePoint(args.at("from")), codec::decodePoint(args.at("to")), steps,
                      heldModifiers(args.value("modifiers", json::array())));
}

}  // namespace

// Adds one handler per control call name. Each takes all it needs from the CallContext it is
// given, so the table may outlive this function.
void addControlCalls(CallTable& table) {
    table[controlCalls::click] = [](CallContext& call) {
        postClicks(call.world, call.args);
        return Reply::success();
    };
    table[controlCalls::move] = [](CallContext& call) {
        call.world.moveMouse(codec::decodePoint(call.args.at("location")));
        return Reply::success();
    };
    table[controlCalls::scroll] = [](CallContext& call) {
        // Both deltas are required, so a purely vertical scroll still has to send a `deltaX` of 0.
        call.world.scroll(call.args.at("deltaX").get<double>(), call.args.at("deltaY").get<double>());
        return Reply::success();
    };
    table[controlCalls::hold] = [](CallContext& call) {
        changeHeld(call.world, call.args, true);
        return Reply::success();
    };
    table[controlCalls::release] = [](CallContext& call) {
        // No arguments at all means letting go of everything. Once there is an argument, only the
        // named button or modifiers are released, and the rules of `changeHeld` apply.
        if (call.args.empty()) {
            call.world.releaseEverything();
        } else {
            changeHeld(call.world, call.args, false);
        }
        return Reply::success();
    };
    table[controlCalls::key] = [](CallContext& call) {
        // Modifiers given here go with this one key and need no hold call before it; an absent
        // list is an empty one.
        call.world.typeKey(requireExactInteger<std::uint32_t>(call.args.at("keyCode")),
                           heldModifiers(call.args.value("modifiers", json::array())));
        return Reply::success();
    };
    table[controlCalls::type] = [](CallContext& call) {
        call.world.typeText(call.args.at("text").get<std::string>());
        return Reply::success();
    };
    table[controlCalls::layout] = [](CallContext& call) {
        const Display& display = chosenDisplay(call);
        json lines = json::array();
        // The order of the lines carries meaning: they keep the World's left-to-right order of the
        // items on the chosen display.
        for (const StatusItem* item : call.world.itemsLeftToRight(display.id)) lines.push_back(layoutLine(call.world, *item));
        return Reply::success({{"display", display.id}, {"items", lines}});
    };
    table[controlCalls::drag] = [](CallContext& call) {
        const StatusItemID item = itemOfWindow(call).id;
        // With `offBar` true, `x` is not read and may be absent. Otherwise `x` is required, and
        // the item is dragged to that position.
        if (call.args.value("offBar", false)) {
            call.world.commandDragOffBar(item);
        } else {
            call.world.commandDrag(item, call.args.at("x").get<double>());
        }
        return Reply::success();
    };
    table[controlCalls::dragPointer] = [](CallContext& call) {
        postPointerDrag(call.world, call.args);
        return Reply::success();
    };
    table[controlCalls::inputSettled] = [](CallContext& call) { return Reply::success(call.world.isInputSettled()); };
    table[controlCalls::launch] = [](CallContext& call) {
        return Reply::success(launchApplicationFrom(call.world, call.args));
    };
    table[controlCalls::quit] = [](CallContext& call) {
        const Pid pid = applicationNamed(call);
        // Needed because `applicationNamed` passes a given pid through unchecked; an application
        // named by bundle identifier has already been found.
        if (!call.world.process(pid)) throw std::invalid_argument("no process " + std::to_string(pid));
        // A connected application hears the person's quit as its own quit request, as from the Dock.
        if (call.sessionOfProcess(pid)) {
            requestTermination(call, pid);
        } else {
            // Without a session there is nobody to send a quit request to, so the World ends the
            // process itself.
            call.world.quit(pid);
        }
        return Reply::success();
    };
    table[controlCalls::activate] = [](CallContext& call) {
        const Pid pid = applicationNamed(call);
        if (!call.world.process(pid)) throw std::invalid_argument("no process " + std::to_string(pid));
        call.world.activate(pid);
        return Reply::success();
    };
    table[controlCalls::relaunch] = [](CallContext& call) { return Reply::success(call.world.relaunch(applicationNamed(call))); };
    table[controlCalls::kickstart] = [](CallContext& call) {
        return Reply::success(call.world.kickstart(call.args.at("label").get<std::string>(), call.args.at("endRunning").get<bool>()));
    };
    table[controlCalls::addItem] = [](CallContext& call) {
        // The application is named at the top level of the arguments and the new item is described
        // under `item`, which keeps the two sets of keys apart.
        const StatusItemID id = addItemFrom(call.world, applicationNamed(call), call.args.at("item"));
        // Replies with the same line as layout, so the caller learns the new item's window number,
        // which the other item calls ask for.
        return Reply::success(layoutLine(call.world, *call.world.statusItem(id)));
    };
    table[controlCalls::openWindow] = [](CallContext& call) {
        return Reply::success(openWindowFrom(call.world, applicationNamed(call), call.args.at("window")));
    };
    table[controlCalls::removeItem] = [](CallContext& call) {
        call.world.removeStatusItem(itemOfWindow(call).id);
        return Reply::success();
    };
    table[controlCalls::setImage] = [](CallContext& call) {
        call.world.setGlyph(itemOfWindow(call).id, call.args.at("glyph").get<std::string>());
        return Reply::success();
    };
    table[controlCalls::attachDisplay] = [](CallContext& call) {
        return Reply::success(attachDisplayFrom(call.world, call.args));
    };
    // The person switches a display to its nth Space, counted from 1 in the display's order.
    table[controlCalls::switchSpace] = [](CallContext& call) {
        // Without this check, `chosenDisplay` would quietly switch the display with the active
        // menu bar.
        if (!call.args.contains("display")) throw std::invalid_argument("which display?");
        const Display& display = chosenDisplay(call);
        const auto index = requireExactInteger<std::size_t>(call.args.at("index"));
        // The lower bound must be checked before 1 is subtracted, because the index is unsigned
        // and 0 would wrap round to a huge number. With three Spaces, index 3 picks `spaces[2]`,
        // while 0 and 4 throw.
        if (index < 1 || index > display.spaces.size()) {
            throw std::invalid_argument("display " + std::to_string(display.id) + " has " +
                                        std::to_string(display.spaces.size()) + " Spaces");
        }
        call.world.switchSpace(display.id, display.spaces[index - 1].id);
        return Reply::success();
    };
    table[controlCalls::setMirror] = [](CallContext& call) {
        // The display that is to mirror has to be named; the default of `chosenDisplay` would pick
        // one by where the menu bar is active.
        if (!call.args.contains("display")) throw std::invalid_argument("which display?");
        // An absent `of` and an explicit null mean the same: no source display, passed on as
        // nullopt. `value` returns a temporary here, which the const reference keeps alive to the
        // end of the handler.
        const json& source = call.args.value("of", json());
        call.world.setMirror(chosenDisplay(call).id,
                             source.is_null() ? std::nullopt : std::optional(requireExactInteger<DisplayID>(source)));
        return Reply::success();
    };
    table[controlCalls::setPresentationOptions] = [](CallContext& call) {
        call.world.setPresentationOptions(requireExactInteger<std::uint64_t>(call.args.at("options")));
        return Reply::success();
    };
    table[controlCalls::deliveredNotifications] = [](CallContext& call) {
        nlohmann::json delivered = nlohmann::json::array();
        for (const UserNotification& notification : call.world.deliveredNotifications()) {
            delivered.push_back({{"pid", notification.pid},
                                 {"identifier", notification.identifier},
                                 {"title", notification.title},
                                 {"body", notification.body}});
        }
        return Reply::success(delivered);
    };
    table[controlCalls::distributedNotifications] = [](CallContext& call) {
        json posted = json::array();
        for (const World::DistributedNotification& notification : call.world.distributedNotifications()) {
            posted.push_back({{"name", notification.name}, {"userInfo", notification.userInfo}, {"pid", notification.sender}});
        }
        return Reply::success(posted);
    };
    table[controlCalls::openedURLs] = [](CallContext& call) {
        json opened = json::array();
        for (const World::OpenedURL& url : call.world.openedURLs()) {
            // `takenBy` is null for a URL that nothing took, so the key is there either way.
            opened.push_back({{"url", url.url}, {"takenBy", url.takenBy ? json(*url.takenBy) : json()}});
        }
        return Reply::success(opened);
    };
    table[controlCalls::pasteboard] = [](CallContext& call) {
        const auto& text = call.world.pasteboardText();
        // Null says that there is no text, which keeps it distinct from a text that is empty.
        return Reply::success(text ? json(*text) : json());
    };
    table[controlCalls::taps] = [](CallContext& call) {
        json taps = json::array();
        for (const World::TapDescription& tap : call.world.taps()) taps.push_back(describeTap(tap));
        return Reply::success(taps);
    };
    table[controlCalls::memoryPressure] = [](CallContext& call) {
        call.world.raiseMemoryPressure(call.args.at("level").get<std::string>());
        return Reply::success();
    };
    table[controlCalls::setAppearance] = [](CallContext& call) {
        call.world.setAppearance(call.args.at("appearance").get<std::string>());
        return Reply::success();
    };
    table[controlCalls::setReduceMotion] = [](CallContext& call) {
        const json& reduceMotion = call.args.at("reduceMotion");
        // The library's own conversion would also refuse a value that is not a boolean, 1 and 0
        // included; checking first gives an error that names the argument.
        if (!reduceMotion.is_boolean()) throw std::invalid_argument("reduceMotion: expected true or false");
        call.world.setReduceMotion(reduceMotion.get<bool>());
        return Reply::success();
    };
    table[controlCalls::setReduceTransparency] = [](CallContext& call) {
        const json& reduceTransparency = call.args.at("reduceTransparency");
        if (!reduceTransparency.is_boolean()) throw std::invalid_argument("reduceTransparency: expected true or false");
        call.world.setReduceTransparency(reduceTransparency.get<bool>());
        return Reply::success();
    };
    table[controlCalls::setMissionControl] = [](CallContext& call) {
        const json& active = call.args.at("active");
        if (!active.is_boolean()) throw std::invalid_argument("active: expected true or false");
        call.world.setMissionControl(active.get<bool>());
        return Reply::success();
    };
    table[controlCalls::sleepDisplays] = [](CallContext& call) {
        call.world.sleepDisplays();
        return Reply::success();
    };
    table[controlCalls::wakeDisplays] = [](CallContext& call) {
        call.world.wakeDisplays();
        return Reply::success();
    };
    table[controlCalls::detachDisplay] = [](CallContext& call) {
        // Detaching by default would remove whichever display has the active menu bar, so the
        // caller has to say which one it means.
        if (!call.args.contains("display")) throw std::invalid_argument("which display?");
        call.world.detachDisplay(chosenDisplay(call).id);
        return Reply::success();
    };
    table[controlCalls::setUnresponsive] = [](CallContext& call) {
        call.world.setUnresponsive(applicationNamed(call), call.args.at("unresponsive").get<bool>());
        return Reply::success();
    };
    table[controlCalls::invalidateTaps] = [](CallContext& call) {
        call.world.invalidateTaps(applicationNamed(call));
        return Reply::success();
    };
    table[controlCalls::setOwnerBehaviour] = [](CallContext& call) {
        // Receives the whole argument object, so the behaviour's keys stand beside those that name
        // the application, not in an object of their own as with addItem.
        setOwnerBehaviourFrom(call.world, applicationNamed(call), call.args);
        return Reply::success();
    };
    table[controlCalls::setFinishedLaunching] = [](CallContext& call) {
        call.world.setFinishedLaunching(applicationNamed(call), call.args.at("finishedLaunching").get<bool>());
        return Reply::success();
    };
    table[controlCalls::setExtrasMenuBar] = [](CallContext& call) {
        call.world.setExtrasMenuBar(applicationNamed(call), call.args.at("extrasMenuBar").get<bool>());
        return Reply::success();
    };
    table[controlCalls::setAXOffset] = [](CallContext& call) {
        call.world.setItemAXOffset(itemOfWindow(call).id, codec::decodePoint(call.args.at("axOffset")));
        return Reply::success();
    };
    table[controlCalls::setItemUndrawn] = [](CallContext& call) {
        call.world.setItemUndrawn(itemOfWindow(call).id, call.args.at("undrawn").get<bool>());
        return Reply::success();
    };
    table[controlCalls::setAXEnabled] = [](CallContext& call) {
        call.world.setItemAXEnabled(itemOfWindow(call).id, call.args.at("axEnabled").get<bool>());
        return Reply::success();
    };
    table[controlCalls::injectFault] = [](CallContext& call) {
        // The arguments as a whole are the fault's description. It is armed in the World's own set
        // of faults, which clearFaults empties.
        call.world.faults().arm(codec::decodeFault(call.args));
        return Reply::success();
    };
    table[controlCalls::clearFaults] = [](CallContext& call) {
        call.world.faults().clear();
        return Reply::success();
    };
}

}  // namespace vell::sim
