#include "Vell/Profiles/ProfileDecoder.h"

#include <nlohmann/json.hpp>

namespace vell {

namespace {

// Deeper than any profile's records nest; refused while parsing, before anything walks it.
constexpr int kMaximumDepth = 64;

nlohmann::json parse(std::string_view json) {
    const nlohmann::json::parser_callback_t limitDepth = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaximumDepth) throw ProfileDecodingError("nested too deep");
        return true;
    };
    try {
        return nlohmann::json::parse(json, limitDepth);
    } catch (const nlohmann::json::exception& error) {
        throw ProfileDecodingError(std::string("not JSON: ") + error.what());
    }
}

// The value under `key`, or null for a missing key.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
    static const nlohmann::json null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

UUID decodeID(const nlohmann::json& value) {
    if (value.is_null()) return UUID::random();
    if (!value.is_string()) throw ProfileDecodingError("id: not text");
    const auto id = UUID::parse(value.get_ref<const std::string&>());
    if (!id) throw ProfileDecodingError("id: not a UUID");
    return *id;
}

std::string decodeName(const nlohmann::json& value) {
    if (value.is_null()) return "Untitled";
    if (!value.is_string()) throw ProfileDecodingError("name: not text");
    return value.get<std::string>();
}

}  // namespace

Profile ProfileDecoder::decode(std::string_view json) const {
    const nlohmann::json object = parse(json);
    if (!object.is_object()) throw ProfileDecodingError("not a JSON object");
    // Read in the order of the record's fields; the first that fails decides the error.
    UUID id = decodeID(member(object, "id"));
    std::string name = decodeName(member(object, "name"));
    return Profile{std::move(id), std::move(name)};
}

}  // namespace vell
