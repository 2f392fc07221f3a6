/*
 * Turns the simulator's protocol values into JSON and back, building larger values from smaller
 * ones: a window event holds an event, which holds a point. Enum names go through lookup tables
 * that both directions read, so each name is spelled in one place. Decoders check values as they
 * read them and throw rather than return a half-filled result. Apart from those constant tables no
 * state is kept between calls, so they can come in whatever order.
 */
#include "Simulator/Protocol/Codec.h"

#include "Platform/Coding/ExactInteger.h"

#include <cmath>
#include <concepts>
#include <map>
#include <stdexcept>
#include <utility>

namespace vell::sim::codec {

using nlohmann::json;

namespace {

// Declared without a general body: an enum needs its own specialization below before nameOf or
// valueNamed can serve it.
template <typename Enum>
const std::map<std::string, Enum, std::less<>>& namesOf();

template <>
const std::map<std::string, ActivationPolicy, std::less<>>& namesOf() {
    static const std::map<std::string, ActivationPolicy, std::less<>> names = {
        {"regular", ActivationPolicy::regular},
        {"accessory", ActivationPolicy::accessory},
        {"prohibited", ActivationPolicy::prohibited},
    };
    return names;
}

template <>
const std::map<std::string, FaultKind, std::less<>>& namesOf() {
    // Every FaultKind needs an entry here. For one left out, nameOf throws std::logic_error when a
    // fault is encoded, and decodeFault refuses its name.
    static const std::map<std::string, FaultKind, std::less<>> names = {
        {"errorCode", FaultKind::errorCode},       {"missingValue", FaultKind::missingValue},
        {"wrongType", FaultKind::wrongType},       {"vanishWindow", FaultKind::vanishWindow},
        {"loseEvent", FaultKind::loseEvent},       {"delayEvent", FaultKind::delayEvent},
        {"echoEvent", FaultKind::echoEvent},
        {"stopAnswering", FaultKind::stopAnswering}, {"unplugDisplay", FaultKind::unplugDisplay},
        {"actThenFail", FaultKind::actThenFail},
        {"transparentImage", FaultKind::transparentImage}, {"otherScale", FaultKind::otherScale},
    };
    return names;
}

// The whole number under `key`, or `fallback` without one. Anything else throws std::invalid_argument: the JSON
// library's own conversion would wrap an integer out of range and, from a real out of range, have undefined
// behaviour.
template <std::integral T>
T wholeNumberOr(const json& value, const char* key, T fallback) {
    // T is deduced from `fallback`, so the type of the field passed in sets the accepted range:
    // with an int32 field, 2147483648 throws.
    return value.contains(key) ? requireExactInteger<T>(value.at(key)) : fallback;
}

// The stages before routing; a process is written as an object with its identifier.
template <>
const std::map<std::string, TapLocation::Kind, std::less<>>& namesOf() {
    // The string "process" is therefore refused by valueNamed, and nameOf throws std::logic_error
    // for the two monitor kinds, which have no written form.
    static const std::map<std::string, TapLocation::Kind, std::less<>> names = {
        {"hid", TapLocation::Kind::hid},
        {"session", TapLocation::Kind::session},
        {"annotatedSession", TapLocation::Kind::annotatedSession},
    };
    return names;
}

// Supplies the wording of valueNamed's error. An enum without a branch of its own falls through to
// "fault kind", so a further name table needs a branch here too.
template <typename Enum>
constexpr const char* kindName() {
    if constexpr (std::is_same_v<Enum, ActivationPolicy>) return "activation policy";
    if constexpr (std::is_same_v<Enum, TapLocation::Kind>) return "tap location";
    return "fault kind";
}

template <typename Enum>
std::string nameOf(Enum value) {
    // The tables are keyed by name, so finding a value means walking them; the longest has twelve
    // entries.
    for (const auto& [name, candidate] : namesOf<Enum>()) {
        if (candidate == value) return name;
    }
    throw std::logic_error("unnamed value");
}

// A value that is no string throws the JSON library's type error from get; an unknown string
// throws std::invalid_argument, such as: unknown fault kind "lost".
template <typename Enum>
Enum valueNamed(const json& value) {
    const auto name = value.get<std::string>();
    const auto found = namesOf<Enum>().find(name);
    if (found == namesOf<Enum>().end()) throw std::invalid_argument("unknown " + std::string(kindName<Enum>()) + " \"" + name + "\"");
    return found->second;
}

// An event's fields as they travel: an object from each field's number, as text, to its value.
template <typename Value>
json encodeFields(const std::map<EventField, Value>& fields) {
    // Starting from an explicit object makes an event without fields travel as {} and not as null.
    json encoded = json::object();
    for (const auto& [field, value] : fields) encoded[std::to_string(static_cast<std::uint32_t>(field))] = value;
    return encoded;
}

// `readValue` converts and checks each value, so one loop serves integer and double fields alike.
// Value appears in no parameter and cannot be deduced, so callers must name it.
template <typename Value, typename ReadValue>
std::map<EventField, Value> decodeFields(const json& value, ReadValue readValue) {
    std::map<EventField, Value> fields;
    for (const auto& [field, fieldValue] : value.items()) {
        fields[static_cast<EventField>(std::stoul(field))] = readValue(fieldValue);
    }
    return fields;
}

// A double field's value: any finite number. No scroll goes an endless distance, and a NaN would make the event
// unequal to itself.
double finiteNumber(const json& value) {
    if (!value.is_number()) throw std::invalid_argument("a double field that is no number");
    const double number = value.get<double>();
    if (!std::isfinite(number)) throw std::invalid_argument("a double field that is not finite");
    return number;
}

// The exact count is what lets decodePoint and decodeRect index the result without checks of their
// own: [1, 2, 3] is refused as a point, not cut to two.
std::vector<double> numbers(const json& value, std::size_t count) {
    auto result = value.get<std::vector<double>>();
    if (result.size() != count) throw std::invalid_argument("expected " + std::to_string(count) + " numbers");
    return result;
}

}  // namespace

json encode(Point point) { return json::array({point.x, point.y}); }

json encode(const Rect& rect) { return json::array({rect.minX(), rect.minY(), rect.width(), rect.height()}); }

json encode(const Event& event) {
    json encoded = {{"id", event.identity()},
                    {"type", static_cast<std::uint32_t>(event.type())},
                    {"location", encode(event.location())},
                    {"flags", event.flags()},
                    {"fields", encodeFields(event.integerFields())}};
    // Double fields and text are written only when present, and decodeEvent takes their absence as
    // empty. "fields" is always written, and decodeEvent requires it.
    if (!event.doubleFields().empty()) encoded["doubleFields"] = encodeFields(event.doubleFields());
    if (!event.unicodeString().empty()) encoded["text"] = event.unicodeString();
    return encoded;
}

json encode(const WindowEvent& event) {
    return {{"window", event.window}, {"location", encode(event.location)}, {"event", encode(event.event)}};
}

json encode(const TapLocation& location) {
    // A named stage becomes a plain string and a process an object with its pid; decodeTapLocation
    // tells them apart by whether the value is a string.
    if (location.kind != TapLocation::Kind::process) return nameOf(location.kind);
    return {{"pid", location.pid}};
}

// Copies the bytes out of the span, so the result does not depend on the caller's buffer
// afterwards. No "template" entry is written, which decodeImage reads as false.
json encodeImage(int width, int height, double scale, std::span<const std::uint8_t> rgba) {
    return {{"width", width},
            {"height", height},
            {"scale", scale},
            {"rgba", json::binary(std::vector<std::uint8_t>(rgba.begin(), rgba.end()))}};
}

// The copy is a temporary, so this call picks the overload that takes pixels over, and the
// caller's image stays intact. Passing `image` itself would call this same function again without
// end.
json encode(const ItemImage& image) { return encode(ItemImage(image)); }

json encode(ItemImage&& image) {
    return {{"width", image.width},
            {"height", image.height},
            {"scale", image.scale},
            {"rgba", json::binary(std::move(image.rgba))},
            {"template", image.isTemplate}};
}

json encode(const StatusButton& button) {
    json encoded = {{"title", button.title},
                    {"enabled", button.enabled},
                    {"appearsDisabled", button.appearsDisabled},
                    {"alpha", button.alpha},
                    {"highlighted", button.highlighted},
                    {"toolTip", button.toolTip},
                    {"image", nullptr}};
    // The "image" entry stays null for a button without one; decodeButton treats null and a
    // missing entry alike.
    if (button.image) encoded["image"] = encode(*button.image);
    return encoded;
}

// The delay loses any fraction of a millisecond. A fault without a probability writes null there,
// which decodeFault reads as none.
json encode(const Fault& fault) {
    return {{"call", fault.call},
            {"kind", nameOf(fault.kind)},
            {"errorCode", fault.errorCode},
            {"target", fault.target},
            {"delayMs", std::chrono::duration_cast<std::chrono::milliseconds>(fault.delay).count()},
            {"times", fault.times},
            {"probability", fault.probability ? json(*fault.probability) : json()},
            {"seed", fault.seed}};
}

json encode(ActivationPolicy policy) { return nameOf(policy); }

Point decodePoint(const json& value) {
    const auto xy = numbers(value, 2);
    return {xy[0], xy[1]};
}

Rect decodeRect(const json& value) {
    const auto parts = numbers(value, 4);
    return makeRect(parts[0], parts[1], parts[2], parts[3]);
}

Event decodeEvent(const json& value) {
    // The function is passed on, not called, so its second template argument has nothing to be
    // deduced from and is spelled out.
    auto fields = decodeFields<std::int64_t>(value.at("fields"), requireExactInteger<std::int64_t, json>);
    auto doubleFields = value.contains("doubleFields") ? decodeFields<double>(value.at("doubleFields"), finiteNumber)
                                                       : std::map<EventField, double>{};
    Event event = Event::restored(requireExactInteger<EventIdentity>(value.at("id")),
                                  static_cast<EventType>(requireExactInteger<std::uint32_t>(value.at("type"))),
                                  decodePoint(value.at("location")),
                                  static_cast<EventFlags>(requireExactInteger<std::uint64_t>(value.at("flags"))),
                                  std::move(fields), std::move(doubleFields));
    // Event::restored is given no text, so it is set afterwards.
    if (value.contains("text")) event.setUnicodeString(value.at("text").get<std::string>());
    return event;
}

WindowEvent decodeWindowEvent(const json& value) {
    return {requireExactInteger<WindowID>(value.at("window")), decodePoint(value.at("location")),
            decodeEvent(value.at("event"))};
}

TapLocation decodeTapLocation(const json& value) {
    if (value.is_string()) return {valueNamed<TapLocation::Kind>(value)};
    return TapLocation::process(requireExactInteger<Pid>(value.at("pid")));
}

TapRequest decodeTapRequest(const json& value) {
    TapRequest request;
    request.location = decodeTapLocation(value.at("location"));
    request.placement = value.at("placement") == "tail" ? TapPlacement::tailAppend : TapPlacement::headInsert;
    // get<bool> throws for anything but true or false, so a 0 or 1 is not accepted here.
    request.options = value.at("listenOnly").get<bool>() ? TapOptions::listenOnly : TapOptions::defaultFilter;
    request.mask = static_cast<EventMask>(requireExactInteger<std::uint64_t>(value.at("mask")));
    return request;
}

// Decodes a copy, so the caller's JSON keeps its pixels. Parentheses matter: the JSON library can
// read braces around a single value as an array holding it.
ItemImage decodeImage(const json& value) { return decodeImage(json(value)); }

ItemImage decodeImage(json&& value) {
    ItemImage image;
    image.width = requireExactInteger<int>(value.at("width"));
    image.height = requireExactInteger<int>(value.at("height"));
    // Two negative sides would multiply to a small, positive pixel count.
    if (image.width < 0 || image.height < 0) throw std::invalid_argument("an image side is negative");
    image.scale = value.at("scale").get<double>();
    // get_binary throws if the entry is not binary data. The move empties the caller's value, even
    // when the size check below then throws.
    image.rgba = std::move(value.at("rgba").get_binary());
    image.isTemplate = value.value("template", false);
    // Four bytes per pixel: a 2 by 3 image needs exactly 24, and one with a zero side needs none.
    // Widening before multiplying avoids int overflow; with a 64-bit size_t even two sides of
    // 2147483647 give a product below 2^64.
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        throw std::invalid_argument("image pixels do not match its size");
    }
    return image;
}

// Missing entries take the same defaults as StatusButton's own members, so {} decodes to a default
// button. The two sets must be changed together.
StatusButton decodeButton(const json& value) {
    StatusButton button;
    button.title = value.value("title", std::string());
    button.enabled = value.value("enabled", true);
    button.appearsDisabled = value.value("appearsDisabled", false);
    button.alpha = value.value("alpha", 1.0);
    button.highlighted = value.value("highlighted", false);
    button.toolTip = value.value("toolTip", std::string());
    if (value.contains("image") && !value.at("image").is_null()) button.image = decodeImage(value.at("image"));
    return button;
}

Fault decodeFault(const json& value) {
    Fault fault;
    fault.call = value.at("call").get<std::string>();
    fault.kind = valueNamed<FaultKind>(value.at("kind"));
    fault.errorCode = wholeNumberOr(value, "errorCode", fault.errorCode);
    fault.target = wholeNumberOr(value, "target", fault.target);
    // The literal 0 makes this an int, so the longest delay accepted is 2147483647 ms, just under
    // 25 days.
    fault.delay = std::chrono::milliseconds(wholeNumberOr(value, "delayMs", 0));
    fault.times = wholeNumberOr(value, "times", fault.times);
    if (value.contains("probability") && !value.at("probability").is_null()) {
        const double probability = value.at("probability").get<double>();
        // Written as a negated range so that NaN is refused too: its comparisons are false, and a
        // test for below 0 or above 1 would let it pass.
        if (!(probability >= 0 && probability <= 1)) throw std::invalid_argument("probability must lie from 0 to 1");
        fault.probability = probability;
        // The seed matters only to a fault drawn by chance, so it is read only beside a
        // probability and otherwise keeps its default.
        fault.seed = wholeNumberOr(value, "seed", fault.seed);
    }
    return fault;
}

ActivationPolicy decodeActivationPolicy(const json& value) { return valueNamed<ActivationPolicy>(value); }

}  // namespace vell::sim::codec
