/*
 * Turns scenario JSON, whole or one entry at a time, into changes to a World. parseScenario makes
 * the JSON; loadScenario walks it from general settings through displays, stored defaults,
 * permissions and applications to status items. The per-entry functions it calls serve control
 * commands too. Small readers reject malformed values, and within and forEachIn put the entry's
 * path in front of whatever is thrown. Order matters: an item needs its owner and host running, so
 * applications are launched in one pass and get their items in a second. Loading stops at the
 * first error, and nothing already applied is undone.
 */
#include "Simulator/Service/Scenario.h"

#include "Simulator/Model/Display.h"
#include "Simulator/Protocol/Codec.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>
#include <map>

namespace vell::sim {

namespace {

using nlohmann::json;

// What a scenario or a control call may ask of the world: enough for any real Mac, and small enough that the
// world's drawing and arithmetic stay well inside their types.
constexpr double kLargestCoordinate = 1'000'000;
// Bounds a display's width and height; the menu bar and notch are in turn bounded by the size the
// entry gives.
constexpr double kLargestDisplaySide = 16384;
// The slowest double click the person can set, in seconds.
constexpr double kLongestDoubleClickInterval = 5;
// Shared by an item's fixed length and the spacing between items.
constexpr double kLargestLength = 100'000;
// Applied to "spaces" and "fullScreenSpaces" separately, so one display entry may ask for up to 16
// + 16 = 32 in all.
constexpr std::int64_t kMostSpaces = 16;
constexpr int kMaximumScenarioDepth = 64;

// A number from `lowest` to `highest`; ScenarioError naming the key otherwise.
double numberIn(const json& value, const char* key, double lowest, double highest) {
    // Written as a negated "inside the range" test because every comparison with NaN is false: a
    // NaN in a JSON value built in memory is refused here, while a test for "outside the range"
    // would let it through.
    if (!value.is_number() || !(value.get<double>() >= lowest && value.get<double>() <= highest)) {
        throw ScenarioError(fmt::format("{}: expected a number from {} to {}", key, lowest, highest));
    }
    return value.get<double>();
}

// A colour written "#RRGGBB"; ScenarioError naming the key otherwise.

// A slow application takes its events at most this late.
constexpr std::int64_t kLongestEventDelayMs = 60000;

// A whole number within the limits, as a signed 64-bit value; ScenarioError naming the key
// otherwise. A number with a fraction part, even 3.0, is held as floating point by the JSON
// library and is refused.
std::int64_t wholeNumberIn(const json& value, const char* key, std::int64_t lowest, std::int64_t highest) {
    // The parser keeps non-negative integers as unsigned. One above the signed 64-bit range would
    // turn negative if it were read as signed, so such values are compared with the upper limit as
    // unsigned numbers.
    const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(highest)
                                                 : value.is_number_integer() && value.get<std::int64_t>() >= lowest &&
                                                       value.get<std::int64_t>() <= highest;
    if (!fits) throw ScenarioError(fmt::format("{}: expected a whole number from {} to {}", key, lowest, highest));
    return value.get<std::int64_t>();
}

// `count` numbers, each from `lowest` to `highest`.
std::vector<double> numbersIn(const json& value, const char* key, const char* shape, std::size_t count, double lowest,
                              double highest) {
    // The shape is used just for this message, while count decides. Callers index the result
    // without checking, so the exact size has to be settled here.
    if (!value.is_array() || value.size() != count) throw ScenarioError(fmt::format("{}: expected {}", key, shape));
    std::vector<double> numbers;
    for (const json& number : value) numbers.push_back(numberIn(number, key, lowest, highest));
    return numbers;
}

// Asking the type first gives an error that names the key, which the JSON library's own type error
// would not.
std::string textIn(const json& value, const char* key) {
    if (!value.is_string()) throw ScenarioError(fmt::format("{}: expected text", key));
    return value.get<std::string>();
}

// A rectangle from [x, y, width, height]. The errors always say "bounds", whichever key the caller
// read the value from.
Rect rectFrom(const json& value) {
    const auto numbers = numbersIn(value, "bounds", "[x, y, width, height]", 4, -kLargestCoordinate, kLargestCoordinate);
    // The shared range allows negative numbers because x and y may lie left of or above the
    // origin, so the width and height need this second check. [-50, 0, 200, 100] passes; [0, 0,
    // -1, 100] does not.
    if (numbers[2] < 0 || numbers[3] < 0) throw ScenarioError("bounds: expected a width and height of 0 or more");
    return makeRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

Point pointFrom(const json& value, const char* key) {
    const auto numbers = numbersIn(value, key, "[x, y]", 2, -kLargestCoordinate, kLargestCoordinate);
    return {numbers[0], numbers[1]};
}

// Runs one step of loading and puts the entry's path in front of whatever goes wrong.
template <typename Step>
void within(const std::string& path, Step&& step) {
    // Whatever standard exception the step throws, including the JSON library's and
    // std::invalid_argument, leaves as a ScenarioError. Nested calls stack their prefixes from the
    // outside in: an item's bad length reads "applications[3].items[0]: length: expected a number
    // ...".
    try {
        step();
    } catch (const std::exception& error) {
        throw ScenarioError(path + ": " + error.what());
    }
}

// The list under `key` of a keyed container (none: empty), each element loaded within its own path:
// "<listPath>[<index>]".
template <typename Step>
void forEachIn(const json& container, const char* key, const std::string& listPath, Step&& step) {
    // A copy of the list, filled inside within so that a container that is not an object, or a
    // value that is not a list, is reported under the list's path. The elements handed to step
    // live until this function returns.
    json list;
    within(listPath, [&] {
        list = container.value(key, json::array());
        if (!list.is_array()) throw ScenarioError("expected a list");
    });
    for (std::size_t index = 0; index < list.size(); ++index) {
        // A throwing step ends the loop, so later elements are not loaded.
        within(fmt::format("{}[{}]", listPath, index), [&] { step(index, list[index]); });
    }
}

}  // namespace

// A value that is not text becomes an empty string, which fails the length test and so gets the
// same error as badly written text.
RgbColour colourFrom(const json& value, const char* key) {
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    // Checking the digits first matters because std::stoi is more lenient: it would accept a pair
    // such as "+F" or " F" as 15.
    const bool wellFormed = text.size() == 7 && text[0] == '#' &&
                            std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); });
    if (!wellFormed) throw ScenarioError(fmt::format("{}: expected a colour \"#RRGGBB\"", key));
    RgbColour colour{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        // Channel n takes the two digits that start at 1 + 2n. For "#FF8000" these are "FF", "80"
        // and "00", which gives 255, 128 and 0.
        colour[channel] = static_cast<std::uint8_t>(std::stoi(text.substr(1 + 2 * channel, 2), nullptr, 16));
    }
    return colour;
}

// Attaches one display and returns its identifier. "size" is required; any other key that is
// absent leaves the description's default in place. The size is read early because it limits the
// menu bar height and the notch.
DisplayID attachDisplayFrom(World& world, const json& entry) {
    DisplayDescription description;
    description.name = entry.value("name", description.name);
    const auto size = numbersIn(entry.at("size"), "size", "[width, height]", 2, 1, kLargestDisplaySide);
    description.size = {size[0], size[1]};
    if (entry.contains("origin")) {
        description.origin = pointFrom(entry.at("origin"), "origin");
    }
    if (entry.contains("scale")) description.backingScale = numberIn(entry.at("scale"), "scale", 1, kLargestBackingScale);
    if (entry.contains("menuBarHeight")) {
        // The limit is the display's own height, so on a display of 1512 by 982 a menu bar may be
        // 1 to 982 high.
        description.menuBarHeight = numberIn(entry.at("menuBarHeight"), "menuBarHeight", 1, size[1]);
    }
    if (entry.contains("notch")) {
        const json& notch = entry.at("notch");
        description.notch = Notch{numberIn(notch.at("width"), "notch width", 0, size[0]),
                                  numberIn(notch.at("height"), "notch height", 0, size[1])};
    }
    if (entry.contains("spaces")) {
        description.spaces = static_cast<int>(wholeNumberIn(entry.at("spaces"), "spaces", 1, kMostSpaces));
    }
    if (entry.contains("builtIn")) {
        // Control commands reach this function without within, so callers may see this exception
        // type; during loadScenario it becomes a ScenarioError.
        if (!entry.at("builtIn").is_boolean()) throw std::invalid_argument("builtIn: expected true or false");
        description.builtIn = entry.at("builtIn").get<bool>();
    }
    if (entry.contains("wallpaperColor")) description.wallpaperColour = colourFrom(entry.at("wallpaperColor"), "wallpaperColor");
    // Read before the display is attached, although it is used afterwards, so that a bad value
    // throws while the world is still unchanged.
    const auto fullScreenSpaces =
        entry.contains("fullScreenSpaces") ? wholeNumberIn(entry.at("fullScreenSpaces"), "fullScreenSpaces", 0, kMostSpaces) : 0;
    const DisplayID id = world.attachDisplay(description);
    // Full-screen spaces are added one by one after attaching, because addSpace needs the new
    // display's identifier.
    for (std::int64_t index = 0; index < fullScreenSpaces; ++index) world.addSpace(id, SpaceKind::fullScreen);
    return id;
}

// Launches one application and opens its windows. "bundleIdentifier" and "name" are required. The
// entry's "items" are not handled here: loadScenario adds them once every application runs.
Pid launchApplicationFrom(World& world, const json& entry) {
    ApplicationDescription description;
    description.bundleIdentifier = entry.at("bundleIdentifier").get<std::string>();
    description.name = entry.at("name").get<std::string>();
    description.processName = entry.value("processName", std::string());
    description.bundlePath = entry.value("bundlePath", std::string());
    description.executablePath = entry.value("executablePath", std::string());
    description.bundleFiles = entry.value("bundleFiles", std::vector<std::string>());
    // The default is given as JSON so that an absent policy goes through the same decoder as a
    // written one.
    description.activationPolicy = codec::decodeActivationPolicy(entry.value("activationPolicy", json("regular")));
    if (entry.contains("teamIdentifier")) description.teamIdentifier = entry.at("teamIdentifier").get<std::string>();
    description.urlSchemes = entry.value("urlSchemes", std::vector<std::string>());
    // The description has to be complete by now. Everything below is set on the running process
    // and needs its pid, so it cannot move above this line.
    const Pid pid = world.launch(description);
    world.setExtrasMenuBar(pid, entry.value("extrasMenuBar", true));
    world.setFinishedLaunching(pid, entry.value("finishedLaunching", true));
    for (const json& window : entry.value("windows", json::array())) openWindowFrom(world, pid, window);
    setOwnerBehaviourFrom(world, pid, entry);
    return pid;
}

// Without "behaviour" this sets the normal behaviour instead of leaving the current one, so a call
// with an empty entry resets the process.
void setOwnerBehaviourFrom(World& world, Pid pid, const json& entry) {
    const std::string name = entry.value("behaviour", std::string("normal"));
    const auto behaviour = ownerBehaviourNamed(name);
    if (!behaviour) throw ScenarioError("behaviour: unknown: " + name);
    // Read and checked whichever behaviour is named; a delay of 60000 is the longest accepted.
    const auto delay = entry.contains("delayMs") ? wholeNumberIn(entry.at("delayMs"), "delayMs", 0, kLongestEventDelayMs) : 0;
    world.setOwnerBehaviour(pid, *behaviour, std::chrono::milliseconds(delay));
}

// Gives callers outside this file the same check that openWindowFrom uses, since rectFrom is local
// to it.
Rect windowBoundsFrom(const json& value) { return rectFrom(value); }

WindowNumber openWindowFrom(World& world, Pid owner, const json& entry) {
    // The limits are those of WindowLevel itself, so the cast below cannot lose part of the value.
    const auto level = entry.contains("level")
                           ? wholeNumberIn(entry.at("level"), "level", std::numeric_limits<WindowLevel>::min(),
                                           std::numeric_limits<WindowLevel>::max())
                           : windowLevels::normal;
    return world.openWindow(owner, entry.at("title").get<std::string>(), rectFrom(entry.at("bounds")),
                            {.level = static_cast<WindowLevel>(level)});
}

// "label" is required. An absent "program" leaves that field at its default, while absent
// arguments become an empty list.
void addLaunchAgentFrom(World& world, const json& entry) {
    LaunchAgent agent{.label = entry.at("label").get<std::string>()};
    if (entry.contains("program")) agent.program = entry.at("program").get<std::string>();
    agent.programArguments = entry.value("programArguments", std::vector<std::string>());
    world.addLaunchAgent(agent);
}

void installApplicationFrom(World& world, const json& entry) {
    world.installApplication({entry.at("bundleIdentifier").get<std::string>(), entry.at("name").get<std::string>(),
                              entry.value("path", std::string())});
}

// Creates one status item for a running owner and returns its identifier. Loading and control
// commands share it, so the owner is looked up again here rather than assumed to be running.
StatusItemID addItemFrom(World& world, Pid owner, const json& entry) {
    StatusItemDescription description;
    description.autosaveName = entry.value("autosaveName", std::string());
    // The marker for a variable length is let past the range check and leaves the description's
    // default length; any other value must be a number from 0 to 100,000.
    if (entry.contains("length") && entry.at("length") != kVariableStatusItemLength) {
        description.length = numberIn(entry.at("length"), "length", 0, kLargestLength);
    }
    description.title = entry.value("title", std::string());
    if (entry.contains("glyph")) description.glyph = entry.at("glyph").get<std::string>();
    description.movable = entry.value("movable", true);
    // Needed before the default menu and the stored keys below, which use the process's name and
    // bundle identifier.
    const Process* process = world.process(owner);
    if (!process) throw ScenarioError("no running application has the process " + std::to_string(owner));
    if (entry.contains("axOffset")) description.axOffset = pointFrom(entry.at("axOffset"), "axOffset");
    description.axEnabled = entry.value("axEnabled", true);
    const std::string& application = process->name;
    // An absent "menu" gets a usual one: for an application named "Demo" it is "About Demo",
    // "Settings..." and "Quit Demo". An empty list in the entry stays empty.
    description.menu = entry.value("menu", std::vector<std::string>{"About " + application, "Settings...", "Quit " + application});
    if (entry.contains("hostedFor")) {
        const auto host = entry.at("hostedFor").get<std::string>();
        // The host must be running already. This is why loadScenario adds items after launching
        // all applications: an item may then be hosted for an application listed after its owner.
        const Process* hosted = world.processWithBundleIdentifier(host);
        if (!hosted) throw ScenarioError("hostedFor names no running application: " + host);
        description.hostedFor = hosted->pid;
    }
    const std::string domain = process->bundleIdentifier;
    const std::string name = description.autosaveName;
    // Position and visibility are not part of the description. They go into the owner's stored
    // defaults, under keys made from the autosave name, and have to be there before the item is
    // created below.
    if (entry.contains("position")) {
        world.setDefault(domain, storedStatusItemKey(kPreferredPositionKey, name), entry.at("position"));
    }
    if (entry.contains("visible")) {
        world.setDefault(domain, storedStatusItemKey(kVisibleKey, name), entry.at("visible").get<bool>());
    }
    return world.createStatusItem(owner, description);
}

namespace {

// What the person has already allowed in System Settings when the Mac starts, kept by bundle identifier.
// "us" or "none".
KeyboardLayout keyboardLayoutFrom(const json& value) {
    const std::string name = textIn(value, "keyboardLayout");
    if (name == "us") return KeyboardLayout::unitedStates;
    if (name == "none") return KeyboardLayout::none;
    throw ScenarioError("keyboardLayout: expected \"us\" or \"none\"");
}

// [key code, Carbon modifier masks].
HotKeyCombination symbolicHotKeyFrom(const json& value) {
    // The error names no key because forEachIn already puts "symbolicHotKeys[<index>]" in front.
    // The upper limits fit in 32 bits, so the casts keep the value whole.
    if (!value.is_array() || value.size() != 2) throw ScenarioError("expected [key code, modifiers]");
    return {static_cast<std::uint32_t>(wholeNumberIn(value[0], "key code", 0, 0xFFFF)),
            static_cast<std::uint32_t>(wholeNumberIn(value[1], "modifiers", 0, 0xFFFFFFFF))};
}

// Works in two passes: the first refuses an unknown kind of permission before anything is granted,
// the second grants. The second may read the object again without a check, since the first has
// thrown if it is not one.
void grantPermissionsFrom(World& world, const json& scenario) {
    within("permissions", [&] {
        const json permissions = scenario.value("permissions", json::object());
        if (!permissions.is_object()) throw ScenarioError("expected an object");
        for (const auto& [kind, bundleIdentifiers] : permissions.items()) {
            if (kind != "accessibility") throw ScenarioError(kind + ": not a permission the Mac keeps");
        }
    });
    forEachIn(scenario.value("permissions", json::object()), "accessibility", "permissions.accessibility",
              [&](std::size_t, const json& bundleIdentifier) {
                  world.setAccessibilityTrusted(textIn(bundleIdentifier, "bundle identifier"), true);
              });
}

}  // namespace

// Each part relies on those before it, so keep the order. Stored defaults in particular are set
// before applications launch and items are created.
void loadScenario(World& world, const json& scenario) {
    within("scenario", [&] {
        if (!scenario.is_object()) throw ScenarioError("expected an object");
        if (scenario.contains("itemSpacing")) {
            world.setItemSpacing(numberIn(scenario.at("itemSpacing"), "itemSpacing", 0, kLargestLength));
        }
        if (scenario.contains("appearance")) {
            const std::string appearance = textIn(scenario.at("appearance"), "appearance");
            if (appearance != "light" && appearance != "dark") throw ScenarioError("appearance: expected light or dark");
            world.setAppearance(appearance);
        }
        if (scenario.contains("reduceMotion")) {
            const json& reduceMotion = scenario.at("reduceMotion");
            if (!reduceMotion.is_boolean()) throw ScenarioError("reduceMotion: expected true or false");
            world.setReduceMotion(reduceMotion.get<bool>());
        }
        if (scenario.contains("reduceTransparency")) {
            const json& reduceTransparency = scenario.at("reduceTransparency");
            if (!reduceTransparency.is_boolean()) throw ScenarioError("reduceTransparency: expected true or false");
            world.setReduceTransparency(reduceTransparency.get<bool>());
        }
        // Its std::invalid_argument becomes a ScenarioError through the surrounding within.
        loadSystemStateFrom(world, scenario);
        if (scenario.contains("hardwareModel")) world.setHardwareModel(textIn(scenario.at("hardwareModel"), "hardwareModel"));
        if (scenario.contains("systemVersion")) world.setSystemVersion(textIn(scenario.at("systemVersion"), "systemVersion"));
        if (scenario.contains("doubleClickInterval")) {
            world.setDoubleClickInterval(
                seconds(numberIn(scenario.at("doubleClickInterval"), "doubleClickInterval", 0, kLongestDoubleClickInterval)));
        }
    });
    within("scenario", [&] {
        if (scenario.contains("keyboardLayout")) world.setKeyboardLayout(keyboardLayoutFrom(scenario.at("keyboardLayout")));
    });
    // Collected first and handed over in one call, so a malformed entry throws before the world's
    // list is touched. Without the key the world gets an empty list.
    std::vector<HotKeyCombination> symbolicHotKeys;
    forEachIn(scenario, "symbolicHotKeys", "symbolicHotKeys",
              [&](std::size_t, const json& entry) { symbolicHotKeys.push_back(symbolicHotKeyFrom(entry)); });
    world.setSymbolicHotKeys(std::move(symbolicHotKeys));
    forEachIn(scenario, "displays", "displays", [&](std::size_t, const json& display) { attachDisplayFrom(world, display); });
    within("defaults", [&] {
        // Kept as a named copy because items() refers to the object it is called on; looping over
        // items() of a temporary would leave that reference dangling.
        const json defaults = scenario.value("defaults", json::object());
        for (const auto& [domain, keys] : defaults.items()) {
            if (!keys.is_object()) throw ScenarioError(domain + ": expected keys and their values");
            for (const auto& [key, value] : keys.items()) world.setDefault(domain, key, value);
        }
    });
    grantPermissionsFrom(world, scenario);
    forEachIn(scenario, "installedApplications", "installedApplications",
              [&](std::size_t, const json& application) { installApplicationFrom(world, application); });
    forEachIn(scenario, "launchAgents", "launchAgents", [&](std::size_t, const json& agent) { addLaunchAgentFrom(world, agent); });
    // Has one pid for each entry of "applications", in the same order, because a failed launch
    // throws instead of being skipped. The loop below relies on this to match them by index.
    std::vector<Pid> pids;
    forEachIn(scenario, "applications", "applications",
              [&](std::size_t, const json& application) { pids.push_back(launchApplicationFrom(world, application)); });
    for (std::size_t index = 0; index < pids.size(); ++index) {
        // Cannot fail for want of the key: without "applications" there are no pids, and the loop
        // does not run.
        const json& application = scenario.at("applications")[index];
        const std::string path = fmt::format("applications[{}]", index);
        forEachIn(application, "items", path + ".items",
                  [&](std::size_t, const json& item) { addItemFrom(world, pids[index], item); });
        within(path, [&] {
            // Activated after the application's own items exist. With several entries marked
            // frontmost, the calls follow the list, so the last marked one is activated last.
            if (application.value("frontmost", false)) world.activate(pids[index]);
            if (application.value("unresponsive", false)) world.setUnresponsive(pids[index], true);
        });
    }
}

nlohmann::json parseScenario(std::string_view text) {
    // Deeper nesting than any scenario needs is refused while parsing, before anything walks it.
    const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json&) {
        // A depth of 64 passes and 65 throws. The exception is not one of the JSON library's, so
        // the catch below leaves it alone and its message gets no "not JSON" prefix.
        if (depth > kMaximumScenarioDepth) throw ScenarioError("nested more than " + std::to_string(kMaximumScenarioDepth) + " deep");
        // Tells the parser to keep the value; false would drop it from the result.
        return true;
    };
    try {
        return json::parse(text, limitDepth);
    } catch (const json::exception& error) {
        throw ScenarioError(std::string("not JSON: ") + error.what());
    }
}

}  // namespace vell::sim
