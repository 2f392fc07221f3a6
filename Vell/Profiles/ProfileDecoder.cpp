#include "Vell/Profiles/ProfileDecoder.h"

#include "Platform/Coding/Base64.h"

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

// An object whose every value `decodeValue` reads; null for none.
template <class Value, class DecodeValue>
std::optional<std::map<std::string, Value>> decodeMap(const nlohmann::json& value, const std::string& path,
                                                      DecodeValue decodeValue) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_object()) throw ProfileDecodingError(path + ": not an object");
    std::map<std::string, Value> entries;
    for (const auto& [key, entry] : value.items()) entries.emplace(key, decodeValue(entry, path + "." + key));
    return entries;
}

std::string decodeText(const nlohmann::json& value, const std::string& path) {
    if (!value.is_string()) throw ProfileDecodingError(path + ": not text");
    return value.get<std::string>();
}

// Data is Base64 text in the file.
std::vector<std::uint8_t> decodeData(const nlohmann::json& value, const std::string& path) {
    auto bytes = base64Decoded(decodeText(value, path));
    if (!bytes) throw ProfileDecodingError(path + ": not Base64");
    return std::move(*bytes);
}

ProfileMenuBarLayout decodeMenuBarLayout(const nlohmann::json& value) {
    if (value.is_null()) return {};
    if (!value.is_object()) throw ProfileDecodingError("menuBarLayout: not an object");
    return {decodeMap<std::string>(member(value, "customNames"), "menuBarLayout.customNames", decodeText).value_or(
                std::map<std::string, std::string>{}),
            decodeMap<std::vector<std::uint8_t>>(member(value, "itemHotkeys"), "menuBarLayout.itemHotkeys", decodeData)};
}

}  // namespace

Profile ProfileDecoder::decode(std::string_view json) const {
    const nlohmann::json object = parse(json);
    if (!object.is_object()) throw ProfileDecodingError("not a JSON object");
    // Read in the order of the record's fields; the first that fails decides the error.
    UUID id = decodeID(member(object, "id"));
    std::string name = decodeName(member(object, "name"));
    ProfileMenuBarLayout menuBarLayout = decodeMenuBarLayout(member(object, "menuBarLayout"));
    return Profile{std::move(id), std::move(name), std::move(menuBarLayout)};
}

}  // namespace vell
