/*
 * Turns one command line into calls on a running simulator and prints what comes back. A single
 * static table holds each command's name, usage text, accepted options and word counts together
 * with the function that runs it; both the lookup and the help text walk that table. A command's
 * words are parsed against its row before the socket is opened, then the row's function builds
 * JSON arguments, makes its calls and prints tab-separated lines or a bare value where there is
 * something to show. Wrong words surface as UsageError. Commands that start a drag also wait until
 * the simulator reports its input settled.
 */
#include "Simulator/Tool/ClientCommands.h"

#include "Platform/Graphics/Png.h"
#include "Simulator/Link/SocketLink.h"
#include "Simulator/Link/SocketPath.h"
#include "Simulator/Link/WholeDisplay.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Tool/CommandLine.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <thread>

namespace vell::sim {

namespace {

using nlohmann::json;

// One row of the command table. The rows are written as brace lists in field order, so a new field
// belongs at the end with a default, or each row has to change.
struct ClientCommand {
    const char* name;
    // Written without the program's name, which the error message and the help text put in front.
    const char* usage;
    // Names that carry a value, without their dashes; words that stand alone go in flags.
    std::set<std::string> options;
    // Bounds on the words that are neither options nor flags. The functions read positional.at(i)
    // below the minimum without testing, so lowering it for a command means adding a test there,
    // as release and location do for their optional words.
    std::size_t minimum;
    std::size_t maximum;
    std::function<void(Link&, const CommandArguments&)> run;
    // Last and empty by default, so that rows without flags can simply end at their function.
    std::set<std::string> flags = {};
};

// A whole number that T holds: converting any other number to T would have undefined behaviour.
template <std::integral T = std::uint64_t>
T parseWhole(const std::string& word, const std::string& what) {
    // Goes through a double, so "3.5" is read as a number first and then refused with the message
    // for whole numbers.
    const double value = parseNumber(word, what);
    // The upper bound is exclusive and one past the maximum. For int32_t that is 2147483648, so
    // 2147483647 passes. For uint64_t the maximum already rounds up to 2 to the 64th as a double,
    // where adding 1 changes nothing, and the strict comparison still keeps that value out. A NaN
    // fails both comparisons and is refused.
    const bool inRange = value >= static_cast<double>(std::numeric_limits<T>::min()) &&
                         value < static_cast<double>(std::numeric_limits<T>::max()) + 1;
    if (!inRange || value != std::floor(value)) throw UsageError(what + " must be a whole number, not \"" + word + "\"");
    return static_cast<T>(value);
}

// Without --display the key is left out altogether instead of being sent as null. The result is an
// empty object then, never a null, so it can serve as a call's arguments as it is.
json withDisplay(const CommandArguments& arguments) {
    json args = json::object();
    if (arguments.has("display")) args["display"] = parseWhole(arguments.option("display"), "--display");
    return args;
}

// A number or a bundle identifier names an application.
// The one word of an "on|off" command as a switch.
bool switchedOn(const CommandArguments& arguments, const std::string& command) {
    // The command argument serves only the error text. The word itself is positional, which the
    // table guarantees by asking for at least one.
    const std::string& choice = arguments.positional.at(0);
    if (choice != "on" && choice != "off") throw UsageError(command + " takes on or off");
    return choice == "on";
}

// Decides by the characters alone: "412" becomes {"pid": 412}, while "com.example.Clock" and
// "412a" become bundle identifiers. The result is an object that callers extend with further keys.
json applicationNamed(const std::string& word) {
    // The test for an empty word is needed because find_first_not_of also answers npos for one,
    // which would send it to std::stoi, and that throws on an empty string.
    if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos) return {{"pid", std::stoi(word)}};
    return {{"bundleIdentifier", word}};
}

// `power ac|battery|none`: one internal battery in that state, or no source at all.
json powerSourcesFrom(const CommandArguments& arguments) {
    const std::string& state = arguments.positional.at(0);
    // An empty list, not null, says that there is no source; the options are not read on this
    // path.
    if (state == "none") return json::array();
    if (state != "ac" && state != "battery") throw UsageError("power takes ac, battery or none");
    const auto percent = parseWhole(arguments.option("percent", "100"), "--percent");
    // Only the upper end is tested here, since parseWhole reads into an unsigned type and has
    // already refused a negative number.
    if (percent > 100) throw UsageError("--percent must be from 0 to 100");
    const std::string charging = arguments.option("charging", "no");
    if (charging != "yes" && charging != "no") throw UsageError("--charging takes yes or no");
    // The keys and values are the ones macOS uses to describe a power source. With a maximum
    // capacity of 100 the current capacity is the percentage itself, so --percent 40 is sent as 40
    // of 100. Whether the battery charges is set apart from the state, so "ac" alone gives a
    // battery on mains power that is not charging.
    const json battery = {{"Type", "InternalBattery"},
                          {"Current Capacity", percent},
                          {"Max Capacity", 100},
                          {"Power Source State", state == "ac" ? "AC Power" : "Battery Power"},
                          {"Is Charging", charging == "yes"}};
    return json::array({battery});
}

// A "yes|no" option as a switch; `fallback` when it is not given.
bool yesOrNo(const CommandArguments& arguments, const std::string& option, bool fallback) {
    // Presence is tested first, so the fallback applies only to an option that was left out; one
    // given with any other word throws and names the option.
    if (!arguments.has(option)) return fallback;
    const std::string& choice = arguments.option(option);
    if (choice != "yes" && choice != "no") throw UsageError("--" + option + " takes yes or no");
    return choice == "yes";
}

// `mount NAME ...`: an external, local, fixed disk unless the options say otherwise.
void mountVolume(Link& link, const CommandArguments& arguments) {
    json args = {{"name", arguments.positional.at(0)},
                 {"removable", yesOrNo(arguments, "removable", false)},
                 {"ejectable", yesOrNo(arguments, "ejectable", false)},
                 {"local", yesOrNo(arguments, "local", true)},
                 {"internal", yesOrNo(arguments, "internal", false)}};
    // Sent only when given, unlike the four switches above, which always travel with their
    // defaults filled in.
    if (arguments.has("uuid")) args["uuid"] = arguments.option("uuid");
    callOrThrow(link, callNames::control::mountVolume, std::move(args));
}

// `vpn on|off [--interface NAME]`: a VPN up on the interface, utun3 unless named.
void setVPN(Link& link, const CommandArguments& arguments) {
    const bool on = switchedOn(arguments, "vpn");
    // The interface only has meaning for a VPN that is up, so naming one while switching off is
    // refused before any call.
    if (!on && arguments.has("interface")) throw UsageError("vpn off takes no --interface");
    // A single field carries both the switch and the name: "vpn on" sends {"interface": "utun3"}
    // and "vpn off" sends {"interface": null}.
    callOrThrow(link, callNames::control::setVPN,
                {{"interface", on ? json(arguments.option("interface", "utun3")) : json()}});
}

// `wifi SSID|off|none`: joined to the network, on no network, or no interface at all.
void setWiFi(Link& link, const CommandArguments& arguments) {
    const std::string& word = arguments.positional.at(0);
    // Two levels of null tell the cases apart: "none" sends wifi as null, "off" sends {"ssid":
    // null}, and "Home" sends {"ssid": "Home"}.
    const json wifi = word == "none" ? json() : json{{"ssid", word == "off" ? json() : json(word)}};
    callOrThrow(link, callNames::control::setWiFi, {{"wifi", wifi}});
}

// `bluetooth NAME connected|paired|unpaired`.
void setBluetoothDevice(Link& link, const CommandArguments& arguments) {
    const std::string& state = arguments.positional.at(1);
    // Checked here because the call below does not carry the word itself. Three states fold into
    // one field: connected is true, paired is false and unpaired is null. A mistyped word would
    // otherwise pass as paired, since it equals neither of the other two.
    if (state != "connected" && state != "paired" && state != "unpaired") {
        throw UsageError("bluetooth takes connected, paired or unpaired");
    }
    callOrThrow(link, callNames::control::setBluetoothDevice,
                {{"name", arguments.positional.at(0)}, {"connected", state == "unpaired" ? json() : json(state == "connected")}});
}

// `location LAT LON|fail`: where the Mac is found from now on, or that it cannot be.
void setLocation(Link& link, const CommandArguments& arguments) {
    const auto& words = arguments.positional;
    // The table admits one or two words, so the single-word form has to be told from a latitude
    // without its longitude here.
    if (words.size() == 1 && words.at(0) != "fail") throw UsageError("location takes LAT LON or fail");
    // Stays null for "fail", and that null is what reports that no location can be found.
    json location;
    if (words.size() == 2) {
        // Read before the object is built: a throw from inside its braces would leave it half made.
        const double latitude = parseNumber(words.at(0), "LAT");
        const double longitude = parseNumber(words.at(1), "LON");
        location = {{"latitude", latitude}, {"longitude", longitude}};
    }
    callOrThrow(link, callNames::control::setLocation, {{"location", location}});
}

// `focus-authorization|location-authorization PID|BUNDLE_ID authorized|denied|not-determined`.
void decideAuthorization(Link& link, const CommandArguments& arguments, const char* permission) {
    // The two authorization commands share this function and differ only in the permission name
    // that their table rows pass. The decision goes out as typed, without a check on this side.
    json args = applicationNamed(arguments.positional.at(0));
    args["permission"] = permission;
    args["decision"] = arguments.positional.at(1);
    callOrThrow(link, callNames::control::decidePermission, std::move(args));
}

// One line per condition of the system state: its scenario key, a tab, its value as JSON.
void printSystemState(Link& link, const CommandArguments&) {
    // Each condition arrives as a pair, key at index 0 and value at index 1. Because dump() writes
    // JSON, a text value keeps its quotes in the output, which tells the string "1" from the
    // number 1.
    for (const json& condition : callOrThrow(link, callNames::control::systemState, json::object())) {
        fmt::print("{}\t{}\n", condition.at(0).get<std::string>(), condition.at(1).dump());
    }
}

// One line per item in the order the simulator lists them: window number, x, width, process
// identifier, owner, title and whether it is on screen, separated by tabs. The get and at calls
// throw on a missing or wrongly typed field, so an unexpected answer ends the command instead of
// printing a gap.
void printLayout(Link& link, const CommandArguments& arguments) {
    const json layout = callOrThrow(link, callNames::control::layout, withDisplay(arguments));
    for (const json& item : layout.at("items")) {
        fmt::print("{}\t{}\t{}\t{}\t{}\t{}\t{}\n", item.at("window").get<std::uint32_t>(), item.at("x").get<double>(),
                   item.at("width").get<double>(), item.at("pid").get<int>(), item.at("owner").get<std::string>(),
                   item.at("title").get<std::string>(), item.at("onScreen").get<bool>() ? "on-screen" : "off-screen");
    }
}

// One line per notification the Mac has delivered, oldest first: identifier, title and body, separated by tabs.
void printNotifications(Link& link, const CommandArguments&) {
    for (const json& notification : callOrThrow(link, callNames::control::deliveredNotifications, json::object())) {
        fmt::print("{}\t{}\t{}\n", notification.at("identifier").get<std::string>(),
                   notification.at("title").get<std::string>(), notification.at("body").get<std::string>());
    }
}

// One line per distributed notification posted, oldest first: its name and its user information as JSON,
// separated by a tab.
void printDistributedNotifications(Link& link, const CommandArguments&) {
    for (const json& notification : callOrThrow(link, callNames::control::distributedNotifications, json::object())) {
        fmt::print("{}\t{}\n", notification.at("name").get<std::string>(), notification.at("userInfo").dump());
    }
}

// One line per display: its identifier, UUID and name, and `active` for the one with the active menu bar, else
// `-`, separated by tabs.
void printDisplays(Link& link, const CommandArguments&) {
    for (const json& display : callOrThrow(link, callNames::control::displays, json::object())) {
        fmt::print("{}\t{}\t{}\t{}\n", display.at("display").get<std::uint32_t>(), display.at("uuid").get<std::string>(),
                   display.at("name").get<std::string>(), display.at("active").get<bool>() ? "active" : "-");
    }
}

// One line per Space, by display: the display, the Space's index from 1, its identifier, its UUID (empty for a
// display's first Space) and `current` for the display's current Space, else `-`, separated by tabs.
void printSpaces(Link& link, const CommandArguments& arguments) {
    for (const json& space : callOrThrow(link, callNames::control::spaces, withDisplay(arguments))) {
        fmt::print("{}\t{}\t{}\t{}\t{}\n", space.at("display").get<std::uint32_t>(), space.at("index").get<std::size_t>(),
                   space.at("space").get<std::uint64_t>(), space.at("uuid").get<std::string>(),
                   space.at("current").get<bool>() ? "current" : "-");
    }
}

// `focus on|off`: the Focus and, with --filter, the profile its filter of the application runs with (none for
// `none`), shown under --filter-name (the identifier unless told).
json focusFrom(const CommandArguments& arguments) {
    // Switching off sends nothing but the switch; the mode and filter options are read only for
    // "on".
    if (!switchedOn(arguments, "focus")) return {{"on", false}};
    json focus = {{"on", true}, {"mode", arguments.option("mode", "Do Not Disturb")}};
    if (arguments.has("filter")) {
        const std::string& profileID = arguments.option("filter");
        // A missing filter key and a filter whose profile is null are different requests. Without
        // --filter there is no key, "--filter none" sends {"profile": null}, and "--filter work"
        // sends {"profile": {"id": "work", "name": "work"}}.
        focus["filter"] = {{"profile", profileID == "none" ? json()
                                                          : json{{"id", profileID},
                                                                 {"name", arguments.option("filter-name", profileID)}}}};
    } else if (arguments.has("filter-name")) {
        throw UsageError("--filter-name goes with --filter");
    }
    return focus;
}

// One line per URL a process opened, oldest first: the URL and the bundle identifier of the application that took
// it (- for none), separated by a tab.
void printOpenedURLs(Link& link, const CommandArguments&) {
    for (const json& opened : callOrThrow(link, callNames::control::openedURLs, json::object())) {
        const json& takenBy = opened.at("takenBy");
        fmt::print("{}\t{}\n", opened.at("url").get<std::string>(), takenBy.is_null() ? "-" : takenBy.get<std::string>());
    }
}

// The text on the general pasteboard as it is, nothing when it holds none.
void printPasteboard(Link& link, const CommandArguments&) {
    const json text = callOrThrow(link, callNames::control::pasteboard, json::object());
    // No newline is added, so the output can be compared with the copied text exactly.
    if (!text.is_null()) fmt::print("{}", text.get<std::string>());
}

// One line per event tap and monitor, oldest first: its number, the process that made it (- for none), where it
// listens, whether it filters or only listens, the event types it takes (as Core Graphics numbers them) and
// whether it is on, separated by tabs.
void printTaps(Link& link, const CommandArguments&) {
    for (const json& tap : callOrThrow(link, callNames::control::taps, json::object())) {
        std::string events;
        // Joins the numbers with commas, adding one only once the text has something in it: 1, 2
        // and 10 become "1,2,10". A tap without event types leaves the column empty.
        for (const json& type : tap.at("events")) events += (events.empty() ? "" : ",") + std::to_string(type.get<std::uint32_t>());
        fmt::print("{}\t{}\t{}\t{}\t{}\t{}\n", tap.at("tap").get<std::uint64_t>(),
                   tap.at("pid").is_null() ? "-" : std::to_string(tap.at("pid").get<int>()),
                   tap.at("location").get<std::string>(), tap.at("listenOnly").get<bool>() ? "listen-only" : "filter",
                   events, tap.at("enabled").get<bool>() ? "enabled" : "disabled");
    }
}

// The menu bar, or with --whole the whole display.
void saveSnapshot(Link& link, const CommandArguments& arguments) {
    // Both ways end in the same kind of image: the whole display comes ready from its own fetch,
    // the menu bar is decoded from one call's answer. The file is written afterwards, so a fetch
    // that throws does not touch it.
    const ItemImage snapshot =
        arguments.hasFlag("whole") ? fetchWholeDisplay(link, withDisplay(arguments))
                                   : codec::decodeImage(callOrThrow(link, callNames::control::snapshot, withDisplay(arguments)));
    writeRGBAPng(arguments.positional.at(0), snapshot.width, snapshot.height, snapshot.rgba);
}

// One line per window, front to back: its number, its owner's process identifier and bundle identifier (- for
// none), its title, its frame (x, y, width, height), its level, whether it is on screen and whether its owner gave
// it an image, separated by tabs.
// "5,6", or "-" for a window on no Space.
std::string spaceList(const json& spaces) {
    // Starts empty and gets a comma only before the second and later numbers. The dash stands in
    // at the end, so that the column is never blank.
    std::string text;
    for (const json& space : spaces) text += (text.empty() ? "" : ",") + std::to_string(space.get<std::uint64_t>());
    return text.empty() ? "-" : text;
}

// After the image column come three more: the window's alpha, its Spaces as spaceList writes them,
// and "key" for the key window, else a dash. A window without a title gives an empty column, so a
// reader has to split on single tabs to keep the columns in place.
void printWindows(Link& link, const CommandArguments&) {
    for (const json& window : callOrThrow(link, callNames::control::windows, json::object())) {
        const Rect frame = codec::decodeRect(window.at("frame"));
        fmt::print("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", window.at("window").get<std::uint32_t>(),
                   window.at("pid").get<int>(),
                   window.at("bundleIdentifier").is_null() ? "-" : window.at("bundleIdentifier").get<std::string>(),
                   window.at("title").is_null() ? "" : window.at("title").get<std::string>(), frame.minX(), frame.minY(),
                   frame.width(), frame.height(), window.at("level").get<int>(),
                   window.at("onScreen").get<bool>() ? "on-screen" : "off-screen",
                   window.at("hasImage").get<bool>() ? "image" : "no-image", window.at("alpha").get<double>(),
                   spaceList(window.at("spaces")), window.at("isKey").get<bool>() ? "key" : "-");
    }
}

// The person's hands take a few moments of the world's clock: the tool waits for them, so that whoever runs it
// next finds the drop made, as after a person's drag, and never posts over it.
void awaitSettledInput(Link& link) {
    constexpr auto kPatience = std::chrono::seconds(10);
    constexpr auto kGlance = std::chrono::milliseconds(5);
    // The steady clock keeps the limit at ten real seconds even if the machine's time of day is
    // changed meanwhile.
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!callOrThrow(link, callNames::control::inputSettled, json::object()).get<bool>()) {
        // The limit is looked at only after an answer of "not settled", so input that settles late
        // but is seen to be settled still counts as success. Running out of time is a
        // runtime_error, since the command's words were not at fault.
        if (std::chrono::steady_clock::now() > giveUp) throw std::runtime_error("the drag is still under way after 10 s");
        std::this_thread::sleep_for(kGlance);
    }
}

void drag(Link& link, const CommandArguments& arguments) {
    const auto window = parseWhole(arguments.positional.at(0), "WINDOW");
    // The comparison catches two mistakes at once: with neither both sides are false, with both
    // they are true, and either way they are equal. Past this line exactly one of the two is
    // present, so the branches below need no further test.
    if (arguments.hasFlag("off") == arguments.has("to")) throw UsageError("drag needs --to X or --off");
    if (arguments.hasFlag("off")) {
        callOrThrow(link, callNames::control::drag, {{"window", window}, {"offBar", true}});
    } else {
        callOrThrow(link, callNames::control::drag, {{"window", window}, {"x", arguments.number("to", 0)}});
    }
    // The drag call can return before the drop has been made; returning without this wait would
    // let the next command run in the middle of it.
    awaitSettledInput(link);
}

// "cmd,opt" → ["cmd", "opt"]; the simulator names a word that is no modifier key.
json modifierNames(const std::string& list) {
    json names = json::array();
    std::size_t start = 0;
    // The loop runs while start is at most the size, so the part after the last comma is taken
    // too. For "cmd,opt", of size 7, the first comma is at 3 and gives "cmd"; from 4 none is
    // found, min turns npos into 7 and gives "opt"; start becomes 8 and the loop ends. Empty parts
    // are kept: "cmd," gives "cmd" and "", and an empty list gives one "".
    while (start <= list.size()) {
        const auto comma = std::min(list.find(',', start), list.size());
        names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

// The key is named by its numeric code, not by its character; the type command is the one that
// takes text. Without --modifiers the key is absent from the arguments, not an empty list.
void typeKey(Link& link, const CommandArguments& arguments) {
    json args = {{"keyCode", parseWhole(arguments.positional.at(0), "CODE")}};
    if (arguments.has("modifiers")) args["modifiers"] = modifierNames(arguments.option("modifiers"));
    callOrThrow(link, callNames::control::key, args);
}

void click(Link& link, const CommandArguments& arguments) {
    // Two numbers in braces become a JSON array, so "click 100 12" sends the location as [100,
    // 12]. Brace lists are evaluated from left to right, so X is complained about before Y when
    // both are wrong.
    json args = {{"location", {parseNumber(arguments.positional.at(0), "X"), parseNumber(arguments.positional.at(1), "Y")}},
                 {"button", arguments.option("button", "left")}};
    // Left out when not given, whereas the button is always sent and is "left" by default.
    if (arguments.has("count")) args["count"] = parseWhole(arguments.option("count"), "--count");
    if (arguments.has("modifiers")) args["modifiers"] = modifierNames(arguments.option("modifiers"));
    callOrThrow(link, callNames::control::click, args);
}

void dragPointer(Link& link, const CommandArguments& arguments) {
    // Reads the point that starts at the given word, so 0 takes words 0 and 1 and 2 takes words 2
    // and 3; the index also picks the names for the error text. "drag-pointer 10 5 200 5" goes
    // from [10, 5] to [200, 5].
    const auto point = [&](std::size_t first) {
        return json::array({parseNumber(arguments.positional.at(first), first == 0 ? "X1" : "X2"),
                            parseNumber(arguments.positional.at(first + 1), first == 0 ? "Y1" : "Y2")});
    };
    json args = {{"from", point(0)}, {"to", point(2)}};
    if (arguments.has("steps")) args["steps"] = parseWhole(arguments.option("steps"), "--steps");
    if (arguments.has("modifiers")) args["modifiers"] = modifierNames(arguments.option("modifiers"));
    callOrThrow(link, callNames::control::dragPointer, args);
    // Waits as the item drag does, so that the button is not still held when the next command
    // starts.
    awaitSettledInput(link);
}

void moveMouse(Link& link, const CommandArguments& arguments) {
    callOrThrow(link, callNames::control::move,
                {{"location", {parseNumber(arguments.positional.at(0), "X"), parseNumber(arguments.positional.at(1), "Y")}}});
}

void scroll(Link& link, const CommandArguments& arguments) {
    callOrThrow(link, callNames::control::scroll, {{"deltaX", parseNumber(arguments.positional.at(0), "DX")},
                                                   {"deltaY", parseNumber(arguments.positional.at(1), "DY")}});
}

// "cmd" (or opt, ctrl, shift) names a modifier key, "button N" a mouse button.
json heldInput(const std::vector<std::string>& words) {
    // The table can only say one or two words, so which count is right for which form is settled
    // here. "button 2" becomes {"button": 2} and "cmd" becomes {"modifiers": ["cmd"]}, while
    // "button" alone and "cmd opt" are refused. A modifier's name is passed on unchecked. Hold and
    // release share this reading, so whatever can be held can be let go with the same words.
    if (words.at(0) == "button") {
        if (words.size() != 2) throw UsageError("button needs its number N");
        return {{"button", parseWhole(words.at(1), "N")}};
    }
    if (words.size() != 1) throw UsageError("one modifier key, or button N");
    return {{"modifiers", json::array({words.at(0)})}};
}

void hold(Link& link, const CommandArguments& arguments) {
    callOrThrow(link, callNames::control::hold, heldInput(arguments.positional));
}

// Without an argument the person lets go of everything.
void release(Link& link, const CommandArguments& arguments) {
    // An empty object stands for everything, and heldInput must not be called then, because it
    // reads the first word unconditionally.
    callOrThrow(link, callNames::control::release,
                arguments.positional.empty() ? json::object() : heldInput(arguments.positional));
}

void launch(Link& link, const CommandArguments& arguments) {
    const std::string& bundleIdentifier = arguments.positional.at(0);
    json args = {{"bundleIdentifier", bundleIdentifier},
                 {"name", arguments.option("name", bundleIdentifier.substr(bundleIdentifier.rfind('.') + 1))},
                 {"activationPolicy", arguments.option("policy", "regular")}};
    // The answered number goes out alone on its line, so a script can capture it and use it as the
    // PID of later commands.
    fmt::print("{}\n", callOrThrow(link, callNames::control::launch, args).get<int>());
}

// A window of the application with no image of its own, which the window server draws as its pale panel.
void openWindow(Link& link, const CommandArguments& arguments) {
    json args = applicationNamed(arguments.positional.at(0));
    json bounds = json::array();
    // Words 1 to 4 are x, y, width and height in that order, since word 0 names the application.
    // "open-window 412 10 20 300 200" sends the bounds [10, 20, 300, 200].
    for (std::size_t index = 1; index <= 4; ++index) bounds.push_back(parseNumber(arguments.positional.at(index), "BOUNDS"));
    args["window"] = {{"title", arguments.option("title", "")}, {"bounds", bounds}};
    fmt::print("{}\n", callOrThrow(link, callNames::control::openWindow, args).get<std::uint32_t>());
}

void quit(Link& link, const CommandArguments& arguments) {
    callOrThrow(link, callNames::control::quit, applicationNamed(arguments.positional.at(0)));
}

// A URL opened on the Mac; with --from, as that application opening it.
void openURL(Link& link, const CommandArguments& arguments) {
    // Without --from the arguments hold only the URL, and neither an application nor a sender type
    // is sent.
    json args = {{"url", arguments.positional.at(0)}};
    if (arguments.has("from")) {
        args["from"] = applicationNamed(arguments.option("from"));
        // Always sent along with --from, as "long" unless told otherwise.
        args["senderType"] = arguments.option("sender-type", "long");
    } else if (arguments.has("sender-type")) {
        // Refused instead of being dropped, since without a sending application there is nothing
        // for the type to describe.
        throw UsageError("--sender-type names how --from travels");
    }
    callOrThrow(link, callNames::control::openURL, args);
}

void relaunch(Link& link, const CommandArguments& arguments) {
    // The application can be named by its old process identifier, but the number printed is the
    // one the call answers, which later commands should use.
    fmt::print("{}\n", callOrThrow(link, callNames::control::relaunch, applicationNamed(arguments.positional.at(0))).get<int>());
}

void setOwnerBehaviour(Link& link, const CommandArguments& arguments) {
    json args = applicationNamed(arguments.positional.at(0));
    // The behaviour goes out as typed. The delay is sent whenever it is given, whatever the
    // behaviour, under a key that fixes its unit as milliseconds.
    args["behaviour"] = arguments.positional.at(1);
    if (arguments.has("delay")) args["delayMs"] = parseWhole(arguments.option("delay"), "--delay");
    callOrThrow(link, callNames::control::setOwnerBehaviour, args);
}

// A fault for the next N calls (one by default), or for each call with probability P drawn from seed S.
void injectFault(Link& link, const CommandArguments& arguments) {
    json fault = {{"call", arguments.positional.at(0)}, {"kind", arguments.positional.at(1)}};
    // A fault is bounded either by a count or by a probability. Options of the other kind are
    // refused in each branch, so the object never carries both times and probability.
    if (arguments.has("probability")) {
        if (arguments.has("times")) throw UsageError("--times and --probability exclude each other");
        fault["probability"] = arguments.number("probability", 0);
        // Leaving the seed out means seed 0, not a random one, so the call sent is the same from
        // run to run.
        fault["seed"] = arguments.has("seed") ? parseWhole(arguments.option("seed"), "--seed") : 0;
    } else {
        if (arguments.has("seed")) throw UsageError("--seed goes with --probability");
        fault["times"] = arguments.has("times") ? parseWhole(arguments.option("times"), "--times") : 1;
    }
    if (arguments.has("target")) fault["target"] = parseWhole(arguments.option("target"), "--target");
    if (arguments.has("delay")) fault["delayMs"] = parseWhole(arguments.option("delay"), "--delay");
    // Read as a signed 32-bit number so that a negative code passes; the unsigned default used for
    // the other numbers would refuse it.
    if (arguments.has("error")) fault["errorCode"] = parseWhole<std::int32_t>(arguments.option("error"), "--error");
    callOrThrow(link, callNames::control::injectFault, fault);
}

void addItem(Link& link, const CommandArguments& arguments) {
    // The name and title are always part of the item. The optional properties below are added one
    // by one only when given, so the simulator can tell an omitted position from a position of 0.
    json item = {{"autosaveName", arguments.positional.at(1)}, {"title", arguments.option("title")}};
    if (arguments.has("glyph")) item["glyph"] = arguments.option("glyph");
    if (arguments.has("length")) item["length"] = arguments.number("length", 0);
    if (arguments.has("position")) item["position"] = arguments.number("position", 0);
    if (arguments.has("hosted-for")) item["hostedFor"] = arguments.option("hosted-for");
    json args = applicationNamed(arguments.positional.at(0));
    args["item"] = item;
    // The answer describes the new item as an object, unlike the bare numbers of launch and
    // openWindow, so the window number is picked out of it. It is the WINDOW that drag, set-image
    // and remove-item take.
    fmt::print("{}\n", callOrThrow(link, callNames::control::addItem, args).at("window").get<std::uint32_t>());
}

void removeItem(Link& link, const CommandArguments& arguments) {
    callOrThrow(link, callNames::control::removeItem, {{"window", parseWhole(arguments.positional.at(0), "WINDOW")}});
}

void setImage(Link& link, const CommandArguments& arguments) {
    callOrThrow(link, callNames::control::setImage,
                {{"window", parseWhole(arguments.positional.at(0), "WINDOW")}, {"glyph", arguments.positional.at(1)}});
}

void attachDisplay(Link& link, const CommandArguments& arguments) {
    // Name and scale are always sent, as "Display" and 2 unless given. The notch is the only
    // property that can be missing, which describes a display without one.
    json display = {{"name", arguments.option("name", "Display")},
                    {"size", {parseNumber(arguments.positional.at(0), "WIDTH"), parseNumber(arguments.positional.at(1), "HEIGHT")}},
                    {"scale", arguments.number("scale", 2)}};
    if (arguments.has("notch")) {
        const std::string notch = arguments.option("notch");
        // Splits at the first "x": "200x32" has it at 3, giving a width of 200 and a height of 32.
        // Anything after it goes to parseNumber whole, so it is not split a second time.
        const auto separator = notch.find('x');
        if (separator == std::string::npos) throw UsageError("--notch must be WIDTHxHEIGHT");
        display["notch"] = {{"width", parseNumber(notch.substr(0, separator), "--notch width")},
                            {"height", parseNumber(notch.substr(separator + 1), "--notch height")}};
    }
    fmt::print("{}\n", callOrThrow(link, callNames::control::attachDisplay, display).get<std::uint32_t>());
}

void detachDisplay(Link& link, const CommandArguments& arguments) {
    callOrThrow(link, callNames::control::detachDisplay,
                {{"display", parseWhole(arguments.positional.at(0), "DISPLAY")}});
}

// The person at System Settings: "accessibility" trusts or distrusts the application, "screen-capture" allows
// or forbids its capture of the screen.
void decidePermission(Link& link, const CommandArguments& arguments, bool granted) {
    // Grant and revoke share this and differ only in the boolean. Each permission has its own call
    // and its own key, "trusted" or "allowed", so the word chooses both together and an unknown
    // one throws before any call is made.
    const std::string& permission = arguments.positional.at(0);
    json args = applicationNamed(arguments.positional.at(1));
    if (permission == "accessibility") {
        args["trusted"] = granted;
        callOrThrow(link, callNames::control::setAccessibilityTrusted, args);
    } else if (permission == "screen-capture") {
        args["allowed"] = granted;
        callOrThrow(link, callNames::control::setScreenCaptureAllowed, args);
    } else {
        throw UsageError("no permission \"" + permission + "\"; accessibility or screen-capture");
    }
}

const std::vector<ClientCommand>& clientCommands() {
    // Built once, on the first call, and kept for the life of the process, so callers can hold
    // references to its rows. The search compares names in full and takes the first match, which
    // means that a second row with the same name would never run. The order of the rows is the
    // order of the help text.
    static const std::vector<ClientCommand> commands = {
        {"layout", "layout [--display N]", {"display"}, 0, 0, printLayout},
        {"snapshot", "snapshot [--whole] [--display N] FILE.png", {"display"}, 1, 1, saveSnapshot, {"whole"}},
        {"windows", "windows", {}, 0, 0, printWindows},
        {"drag", "drag WINDOW --to X | --off", {"to"}, 1, 1, drag, {"off"}},
        {"drag-pointer", "drag-pointer X1 Y1 X2 Y2 [--steps N] [--modifiers cmd,opt,ctrl,shift]",
         {"steps", "modifiers"}, 4, 4, dragPointer},
        {"key", "key CODE [--modifiers cmd,opt,ctrl,shift]", {"modifiers"}, 1, 1, typeKey},
        {"type", "type TEXT", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             // Exactly one word is accepted, so text with spaces has to reach the tool as a single
             // quoted argument.
             callOrThrow(link, callNames::control::type, {{"text", arguments.positional.at(0)}});
         }},
        {"click", "click X Y [--button left|right] [--count N] [--modifiers cmd,opt,ctrl,shift]",
         {"button", "count", "modifiers"}, 2, 2, click},
        {"move", "move X Y", {}, 2, 2, moveMouse},
        {"scroll", "scroll DX DY", {}, 2, 2, scroll},
        {"hold", "hold cmd|opt|ctrl|shift|button N", {}, 1, 2, hold},
        {"release", "release [cmd|opt|ctrl|shift|button N]", {}, 0, 2, release},
        {"launch", "launch BUNDLE_ID [--name NAME] [--policy regular|accessory|prohibited]", {"name", "policy"}, 1, 1, launch},
        {"open-window", "open-window PID|BUNDLE_ID X Y WIDTH HEIGHT [--title T]", {"title"}, 5, 5, openWindow},
        {"quit", "quit PID|BUNDLE_ID", {}, 1, 1, quit},
        {"relaunch", "relaunch PID|BUNDLE_ID", {}, 1, 1, relaunch},
        {"activate", "activate PID|BUNDLE_ID", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::activate, applicationNamed(arguments.positional.at(0)));
         }},
        {"open", "open BUNDLE_ID", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             // Takes a bundle identifier only, without applicationNamed, because opening must also
             // work for an application that has no process yet; a word of digits is therefore not
             // read as a process identifier here.
             callOrThrow(link, callNames::control::open, {{"bundleIdentifier", arguments.positional.at(0)}});
         }},
        {"open-url", "open-url URL [--from PID|BUNDLE_ID] [--sender-type long|shor|doub|none]",
         {"from", "sender-type"}, 1, 1, openURL},
        {"owner", "owner PID|BUNDLE_ID normal|ignores-press|refuses-drop|deaf|slow [--delay MS]", {"delay"}, 2, 2,
         setOwnerBehaviour},
        {"fault", "fault CALL KIND [--times N | --probability P --seed S] [--target T] [--delay MS] [--error CODE]",
         {"times", "probability", "seed", "target", "delay", "error"}, 2, 2, injectFault},
        {"invalidate-taps", "invalidate-taps PID|BUNDLE_ID", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::invalidateTaps, applicationNamed(arguments.positional.at(0)));
         }},
        {"clear-faults", "clear-faults", {}, 0, 0,
         [](Link& link, const CommandArguments&) { callOrThrow(link, callNames::control::clearFaults, json::object()); }},
        {"add-item", "add-item PID|BUNDLE_ID AUTOSAVE_NAME [--title T] [--glyph G] [--length L] [--position P] [--hosted-for BUNDLE_ID]",
         {"title", "glyph", "length", "position", "hosted-for"}, 2, 2, addItem},
        {"remove-item", "remove-item WINDOW", {}, 1, 1, removeItem},
        {"set-image", "set-image WINDOW GLYPH", {}, 2, 2, setImage},
        {"attach-display", "attach-display WIDTH HEIGHT [--name NAME] [--scale S] [--notch WIDTHxHEIGHT]",
         {"name", "scale", "notch"}, 2, 2, attachDisplay},
        {"detach-display", "detach-display DISPLAY", {}, 1, 1, detachDisplay},
        {"space", "space DISPLAY INDEX", {}, 2, 2,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::switchSpace,
                         {{"display", parseWhole(arguments.positional.at(0), "DISPLAY")},
                          {"index", parseWhole(arguments.positional.at(1), "INDEX")}});
         }},
        {"mirror", "mirror DISPLAY --of DISPLAY", {"of"}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             // The table can list an option but not demand it, so a required one is tested in the
             // function before its value is read.
             if (!arguments.has("of")) throw UsageError("mirror needs --of DISPLAY");
             callOrThrow(link, callNames::control::setMirror,
                         {{"display", parseWhole(arguments.positional.at(0), "DISPLAY")},
                          {"of", parseWhole(arguments.option("of"), "DISPLAY")}});
         }},
        {"unmirror", "unmirror DISPLAY", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             // Undoes mirroring through the same call as mirror, with null in place of the display
             // to copy.
             callOrThrow(link, callNames::control::setMirror,
                         {{"display", parseWhole(arguments.positional.at(0), "DISPLAY")}, {"of", nullptr}});
         }},
        {"notifications", "notifications", {}, 0, 0, printNotifications},
        {"distributed-notifications", "distributed-notifications", {}, 0, 0, printDistributedNotifications},
        {"post-distributed", "post-distributed NAME", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::postDistributedNotification, {{"name", arguments.positional.at(0)}});
         }},
        {"focus", "focus on|off [--mode NAME] [--filter PROFILE_ID|none] [--filter-name NAME]",
         {"mode", "filter", "filter-name"}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             // focusFrom builds the whole argument object and checks the options first, so a
             // contradictory command throws before the call is made.
             callOrThrow(link, callNames::control::setFocus, focusFrom(arguments));
         }},
        {"active-display", "active-display DISPLAY", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setActiveMenuBarDisplay,
                         {{"display", parseWhole(arguments.positional.at(0), "DISPLAY")}});
         }},
        {"displays", "displays", {}, 0, 0, printDisplays},
        {"wallpaper", "wallpaper DISPLAY #RRGGBB", {}, 2, 2,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setWallpaperColour,
                         {{"display", parseWhole(arguments.positional.at(0), "DISPLAY")},
                          {"colour", arguments.positional.at(1)}});
         }},
        {"spaces", "spaces [--display N]", {"display"}, 0, 0, printSpaces},
        {"opened-urls", "opened-urls", {}, 0, 0, printOpenedURLs},
        {"pasteboard", "pasteboard", {}, 0, 0, printPasteboard},
        {"taps", "taps", {}, 0, 0, printTaps},
        {"memory-pressure", "memory-pressure warning|critical", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             // The level is not checked on this side, nor are the words of appearance, energy-mode
             // and thermal below; they are sent as typed.
             callOrThrow(link, callNames::control::memoryPressure, {{"level", arguments.positional.at(0)}});
         }},
        {"notification-click", "notification-click ID [--action default|dismiss]", {"action"}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             // The action is always sent, as "default" when the option is missing, so the short
             // form stands for a plain click.
             callOrThrow(link, callNames::control::respondToNotification,
                         {{"identifier", arguments.positional.at(0)}, {"action", arguments.option("action", "default")}});
         }},
        {"appearance", "appearance light|dark", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setAppearance, {{"appearance", arguments.positional.at(0)}});
         }},
        {"reduce-motion", "reduce-motion on|off", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             // The command's name is repeated for switchedOn only to make its error text read
             // right; it has to follow if the row is renamed.
             callOrThrow(link, callNames::control::setReduceMotion,
                         {{"reduceMotion", switchedOn(arguments, "reduce-motion")}});
         }},
        {"reduce-transparency", "reduce-transparency on|off", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setReduceTransparency,
                         {{"reduceTransparency", switchedOn(arguments, "reduce-transparency")}});
         }},
        {"mission-control", "mission-control on|off", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setMissionControl,
                         {{"active", switchedOn(arguments, "mission-control")}});
         }},
        {"power", "power ac|battery|none [--percent P] [--charging yes|no]", {"percent", "charging"}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setPowerSources, {{"powerSources", powerSourcesFrom(arguments)}});
         }},
        {"energy-mode", "energy-mode low|automatic|high", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setEnergyMode, {{"energyMode", arguments.positional.at(0)}});
         }},
        {"thermal", "thermal nominal|fair|serious|critical", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setThermalState, {{"thermalState", arguments.positional.at(0)}});
         }},
        {"system", "system", {}, 0, 0, printSystemState},
        {"network", "network online|offline", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             const std::string& state = arguments.positional.at(0);
             // Checked here because only a boolean is sent: without the test a mistyped word would
             // silently take the network offline.
             if (state != "online" && state != "offline") throw UsageError("network takes online or offline");
             callOrThrow(link, callNames::control::setNetworkOnline, {{"online", state == "online"}});
         }},
        {"mount", "mount NAME [--uuid U] [--removable yes|no] [--ejectable yes|no] [--local yes|no] [--internal yes|no]",
         {"uuid", "removable", "ejectable", "local", "internal"}, 1, 1, mountVolume},
        {"unmount", "unmount NAME", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::unmountVolume, {{"name", arguments.positional.at(0)}});
         }},
        {"rename-volume", "rename-volume NAME NEW", {}, 2, 2,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::renameVolume,
                         {{"name", arguments.positional.at(0)}, {"newName", arguments.positional.at(1)}});
         }},
        {"audio-output", "audio-output NAME|none", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             const std::string& name = arguments.positional.at(0);
             // A null name stands for having no output at all, so the word "none" is never sent as
             // a device's name.
             callOrThrow(link, callNames::control::setAudioOutput, {{"name", name == "none" ? json() : json(name)}});
         }},
        {"microphone", "microphone on|off", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setMicrophoneInUse, {{"on", switchedOn(arguments, "microphone")}});
         }},
        {"camera", "camera on|off", {}, 1, 1,
         [](Link& link, const CommandArguments& arguments) {
             callOrThrow(link, callNames::control::setCameraInUse, {{"on", switchedOn(arguments, "camera")}});
         }},
        {"vpn", "vpn on|off [--interface NAME]", {"interface"}, 1, 1, setVPN},
        {"wifi", "wifi SSID|off|none", {}, 1, 1, setWiFi},
        {"bluetooth", "bluetooth NAME connected|paired|unpaired", {}, 2, 2, setBluetoothDevice},
        {"location", "location LAT LON|fail", {}, 1, 2, setLocation},
        {"focus-authorization", "focus-authorization PID|BUNDLE_ID authorized|denied|not-determined", {}, 2, 2,
         [](Link& link, const CommandArguments& arguments) { decideAuthorization(link, arguments, "focusStatus"); }},
        {"location-authorization", "location-authorization PID|BUNDLE_ID authorized|denied|not-determined", {}, 2, 2,
         [](Link& link, const CommandArguments& arguments) { decideAuthorization(link, arguments, "location"); }},
        {"sleep-displays", "sleep-displays", {}, 0, 0,
         [](Link& link, const CommandArguments&) {
             callOrThrow(link, callNames::control::sleepDisplays, json::object());
         }},
        {"wake-displays", "wake-displays", {}, 0, 0,
         [](Link& link, const CommandArguments&) {
             callOrThrow(link, callNames::control::wakeDisplays, json::object());
         }},
        {"grant", "grant accessibility|screen-capture PID|BUNDLE_ID", {}, 2, 2,
         [](Link& link, const CommandArguments& arguments) { decidePermission(link, arguments, true); }},
        {"revoke", "revoke accessibility|screen-capture PID|BUNDLE_ID", {}, 2, 2,
         [](Link& link, const CommandArguments& arguments) { decidePermission(link, arguments, false); }},
    };
    return commands;
}

}  // namespace

// The answer says whether the name is a client command at all, not whether the command succeeded;
// failures travel as exceptions.
bool runClientCommand(const std::string& name, const std::vector<std::string>& words) {
    for (const ClientCommand& command : clientCommands()) {
        if (name != command.name) continue;
        CommandArguments arguments;
        try {
            // Comes before the connection, so wrong options or a wrong number of words are
            // reported even when no simulator is running.
            arguments = parseCommandArguments(words, command.options, command.minimum, command.maximum, command.flags);
        } catch (const UsageError& error) {
            // Adds the usage only to errors from parsing. A UsageError thrown later by the
            // command's own function is outside this try block and reaches the caller with its
            // message unchanged.
            throw UsageError(std::string(error.what()) + " (usage: vell-sim " + command.usage + ")");
        }
        // Opened only for a command that was found and parsed, and held until the function has
        // returned, since the command works on a reference to it.
        const auto link = SocketLink::connect(simulatorSocketPath(), nullptr);
        command.run(*link, arguments);
        return true;
    }
    // Nothing has been parsed, connected or printed for an unknown name, so the caller is free to
    // try it as something else.
    return false;
}

std::string clientCommandUsage() {
    std::string usage;
    // Draws on the same table as the lookup, so a new row appears in the help without further
    // work. The indent of seven spaces is as wide as "usage: ", and each line, the last included,
    // ends in a newline.
    for (const ClientCommand& command : clientCommands()) usage += std::string("       vell-sim ") + command.usage + "\n";
    return usage;
}

}  // namespace vell::sim
