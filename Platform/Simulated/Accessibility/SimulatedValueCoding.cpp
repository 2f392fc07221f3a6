/*
 * Translates between AXObject values and the simulator's JSON. Decoding goes by the JSON type and
 * passes one-key objects to decodeTagged; encoding visits the stored alternative with Encoder.
 * Both directions recurse through lists and dictionaries.
 */
#include "Platform/Simulated/Accessibility/SimulatedValueCoding.h"

#include "Platform/Simulated/Accessibility/SimulatedElement.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

namespace {

using nlohmann::json;

// Reads the payload by its tag. An unknown tag, like "null" itself, gives Null whatever the
// payload, whereas a size or range whose payload is no array or is too short throws from at().
AXObject decodeTagged(const std::string& tag, const json& payload) {
    if (tag == "element") return AXUIElementRef(std::make_shared<SimulatedElement>(payload));
    if (tag == "point") return sim::codec::decodePoint(payload);
    if (tag == "size") return Size{payload.at(0).get<double>(), payload.at(1).get<double>()};
    if (tag == "rect") return sim::codec::decodeRect(payload);
    if (tag == "range") return AXRange{payload.at(0).get<std::int64_t>(), payload.at(1).get<std::int64_t>()};
    if (tag == "error") return AXErrorValue{static_cast<AXErrorCode>(payload.get<std::int32_t>())};
    if (tag == "dictionary") {
        AXObject::Dictionary dictionary;
        for (const auto& [key, entry] : payload.items()) dictionary.emplace(key, decodeAXObject(entry));
        return dictionary;
    }
    return AXObject::Null{};
}

struct Encoder {
    json operator()(const AXObject::Null&) const { return {{"null", true}}; }
    json operator()(const AXUIElementRef& element) const {
        const auto* simulated = dynamic_cast<const SimulatedElement*>(element.get());
        // A foreign element becomes a bare JSON null rather than {"null": true}; decodeAXObject
        // reads both as Null.
        return simulated ? json{{"element", simulated->token()}} : json();
    }
    json operator()(const Point& point) const { return {{"point", sim::codec::encode(point)}}; }
    json operator()(const Size& size) const { return {{"size", {size.width, size.height}}}; }
    json operator()(const Rect& rect) const { return {{"rect", sim::codec::encode(rect)}}; }
    json operator()(const AXRange& range) const { return {{"range", {range.location, range.length}}}; }
    json operator()(const AXErrorValue& error) const { return {{"error", static_cast<std::int32_t>(error.code)}}; }
    json operator()(const std::string& text) const { return text; }
    json operator()(std::int64_t number) const { return number; }
    json operator()(double number) const { return number; }
    json operator()(bool flag) const { return flag; }
    json operator()(const AXObject::List& list) const {
        json encoded = json::array();
        for (const AXObject& entry : list) encoded.push_back(encodeAXObject(entry));
        return encoded;
    }
    json operator()(const AXObject::Dictionary& dictionary) const {
        json entries = json::object();
        for (const auto& [key, entry] : dictionary) entries[key] = encodeAXObject(entry);
        // The tag keeps the dictionary's own keys apart from the protocol's: an entry "point"
        // holding "x" travels as {"dictionary": {"point": "x"}} and is not taken for a point.
        return {{"dictionary", entries}};
    }
};

}  // namespace

AXObject decodeAXObject(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>();
    // Integers must be tested before is_number, which accepts them too: 3 stays an integer, while
    // 3.0 goes on to become a double.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return value.get<double>();
    if (value.is_array()) {
        AXObject::List list;
        for (const json& entry : value) list.push_back(decodeAXObject(entry));
        return list;
    }
    // An object with no key or with several carries no tag and reads as Null.
    if (value.is_object() && value.size() == 1) return decodeTagged(value.begin().key(), value.begin().value());
    return AXObject::Null{};
}

json encodeAXObject(const AXObject& object) { return std::visit(Encoder{}, object.storage()); }

}  // namespace vell
