/*
 * Converts accessibility values to JSON and back. to_json visits the stored variant with Encoder,
 * which writes some kinds bare and wraps the rest in an object whose single key names the kind;
 * from_json chooses by JSON type and hands such objects to decodeTagged. Lists and dictionaries
 * come back through the same two functions for their entries, so values nest. Encoder and
 * decodeTagged must agree on each tag and on the order of its numbers.
 */
#include "Simulator/Model/AccessibilityValue.h"

#include "Platform/Coding/ExactInteger.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

json pair(double first, double second) { return json::array({first, second}); }

// std::visit needs a call that fits each alternative of the storage, so a new kind of value needs
// an overload here and a branch on the reading side.
struct Encoder {
    json operator()(const AccessibilityValue::Null&) const { return {{"null", true}}; }
    json operator()(const AccessibilityElement& element) const { return {{"element", element}}; }
    json operator()(const Point& point) const { return {{"point", pair(point.x, point.y)}}; }
    json operator()(const Size& size) const { return {{"size", pair(size.width, size.height)}}; }
    json operator()(const Rect& rect) const {
        return {{"rect", json::array({rect.minX(), rect.minY(), rect.width(), rect.height()})}};
    }
    json operator()(const AXRange& range) const { return {{"range", json::array({range.location, range.length})}}; }
    json operator()(const AXErrorValue& error) const { return {{"error", static_cast<std::int32_t>(error.code)}}; }
    json operator()(const std::string& text) const { return text; }
    json operator()(std::int64_t number) const { return number; }
    json operator()(double number) const { return number; }
    json operator()(bool flag) const { return flag; }
    json operator()(const AccessibilityValue::List& list) const { return json(list); }
    // Dictionaries are wrapped because a bare one with a single entry, such as "point", would be
    // read back as a tagged value.
    json operator()(const AccessibilityValue::Dictionary& dictionary) const { return {{"dictionary", json(dictionary)}}; }
};

// Too short an array makes at() throw, while surplus entries are ignored. An unknown tag ends in
// std::invalid_argument.
AccessibilityValue decodeTagged(const std::string& tag, const json& payload) {
    if (tag == "null") return AccessibilityValue::Null{};
    if (tag == "element") return payload.get<AccessibilityElement>();
    if (tag == "point") return Point{payload.at(0).get<double>(), payload.at(1).get<double>()};
    if (tag == "size") return Size{payload.at(0).get<double>(), payload.at(1).get<double>()};
    if (tag == "rect") {
        return makeRect(payload.at(0).get<double>(), payload.at(1).get<double>(), payload.at(2).get<double>(),
                        payload.at(3).get<double>());
    }
    if (tag == "range") return AXRange{requireExactInteger<std::int64_t>(payload.at(0)), requireExactInteger<std::int64_t>(payload.at(1))};
    if (tag == "error") return AXErrorValue{static_cast<AXErrorCode>(requireExactInteger<std::int32_t>(payload))};
    if (tag == "dictionary") return payload.get<AccessibilityValue::Dictionary>();
    throw std::invalid_argument("no accessibility value of kind " + tag);
}

}  // namespace

void to_json(json& encoded, const AccessibilityValue& value) { encoded = std::visit(Encoder{}, value.storage()); }

// Each branch decodes fully before it assigns, so a failed read leaves the value as it was.
void from_json(const json& encoded, AccessibilityValue& value) {
    if (encoded.is_string()) {
        value = encoded.get<std::string>();
    } else if (encoded.is_boolean()) {
        value = encoded.get<bool>();
    } else if (encoded.is_number_integer()) {
        // Has to precede the general number test, which integers pass as well: 3 becomes an
        // integer and 3.0 a double, so the two kinds stay apart.
        value = requireExactInteger<std::int64_t>(encoded);
    } else if (encoded.is_number()) {
        value = encoded.get<double>();
    } else if (encoded.is_array()) {
        value = encoded.get<AccessibilityValue::List>();
    } else if (encoded.is_object() && encoded.size() == 1) {
        value = decodeTagged(encoded.begin().key(), encoded.begin().value());
    } else {
        // Catches a bare JSON null, which travels as a tagged object instead, and objects with no
        // key or several.
        throw std::invalid_argument("not an accessibility value: " + encoded.dump());
    }
}

}  // namespace vell::sim
