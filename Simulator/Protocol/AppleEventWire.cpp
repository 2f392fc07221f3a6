/*
 * Converts Apple events to JSON and back. Encoding goes through one helper for both descriptor
 * maps; decoding checks every code and descriptor on the way, and a single bad one rejects the
 * whole event instead of yielding a partial one.
 */
#include "Simulator/Protocol/AppleEventWire.h"

namespace vell::sim::appleEventWire {

namespace {

using nlohmann::json;

using Descriptors = std::map<FourCharCode, AppleEventDescriptor>;

json encodeDescriptors(const Descriptors& descriptors) {
    json encoded = json::object();
    for (const auto& [keyword, descriptor] : descriptors) {
        encoded[fourCharText(keyword)] = {{"type", fourCharText(descriptor.type)},
                                          {"data", json::binary(descriptor.data)}};
    }
    return encoded;
}

std::optional<FourCharCode> decodeCode(const json& text) {
    // The size counts bytes, not characters: "abc" fails with 3, and so does "abcé" in UTF-8 with
    // 5.
    if (!text.is_string() || text.get_ref<const std::string&>().size() != 4) return std::nullopt;
    return fourCharCode(text.get_ref<const std::string&>());
}

std::optional<Descriptors> decodeDescriptors(const json& wire) {
    Descriptors descriptors;
    // A missing or null map counts as empty, whereas any other non-object is an error.
    if (wire.is_null()) return descriptors;
    if (!wire.is_object()) return std::nullopt;
    for (const auto& [keyword, descriptor] : wire.items()) {
        // The key is wrapped as JSON so that it passes the same length check as the other codes.
        const auto code = decodeCode(json(keyword));
        if (!code || !descriptor.is_object() || !descriptor.contains("type") || !descriptor.contains("data")) {
            return std::nullopt;
        }
        const auto type = decodeCode(descriptor.at("type"));
        const json& data = descriptor.at("data");
        // Bytes keep their binary type through a format such as CBOR, but not through JSON text,
        // so data parsed from text are refused here.
        if (!type || !data.is_binary()) return std::nullopt;
        descriptors.emplace(*code, AppleEventDescriptor{*type, std::vector<std::uint8_t>(data.get_binary())});
    }
    return descriptors;
}

}  // namespace

json encode(const AppleEvent& event) {
    return {{"class", fourCharText(event.eventClass)},
            {"id", fourCharText(event.eventID)},
            {"parameters", encodeDescriptors(event.parameters)},
            {"attributes", encodeDescriptors(event.attributes)}};
}

std::optional<AppleEvent> decode(const json& wire) {
    if (!wire.is_object()) return std::nullopt;
    // A missing field becomes null, which decodeCode refuses: class and id are required, the two
    // maps are not.
    const auto eventClass = decodeCode(wire.value("class", json()));
    const auto eventID = decodeCode(wire.value("id", json()));
    auto parameters = decodeDescriptors(wire.value("parameters", json()));
    auto attributes = decodeDescriptors(wire.value("attributes", json()));
    if (!eventClass || !eventID || !parameters || !attributes) return std::nullopt;
    return AppleEvent{*eventClass, *eventID, std::move(*parameters), std::move(*attributes)};
}

}  // namespace vell::sim::appleEventWire
