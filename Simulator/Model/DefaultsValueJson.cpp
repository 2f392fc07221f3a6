/*
 * Converts settings between property list values and JSON, walking nested arrays and dictionaries
 * recursively in both directions. Reading never refuses a kind, putting null where JSON has no
 * form for it, whereas writing throws on null, so not everything read can be written back.
 */
#include "Simulator/Model/DefaultsValueJson.h"

#include "Platform/Coding/Json.h"

#include <stdexcept>

namespace vell::sim {

namespace {

// One overload for each kind of stored value. The visit picks by the exact type held, so a Boolean
// stays a Boolean and does not become 1.
struct ToJson {
    nlohmann::json operator()(bool flag) const { return flag; }
    nlohmann::json operator()(std::int64_t integer) const { return integer; }
    nlohmann::json operator()(std::uint64_t integer) const { return integer; }
    nlohmann::json operator()(double real) const { return real; }
    nlohmann::json operator()(const std::string& text) const { return text; }
    nlohmann::json operator()(const PlistData&) const { return nullptr; }
    nlohmann::json operator()(const PlistDate&) const { return nullptr; }
    nlohmann::json operator()(const PlistArray& array) const {
        nlohmann::json elements = nlohmann::json::array();
        // Elements without a JSON form keep their place: an integer 1 followed by a date becomes
        // [1, null], which `plistOf` would refuse.
        for (const PlistValue& element : array) elements.push_back(jsonOf(element));
        return elements;
    }
    nlohmann::json operator()(const PlistDictionary& dictionary) const {
        nlohmann::json entries = nlohmann::json::object();
        for (const auto& [key, entry] : dictionary) entries[key] = jsonOf(entry);
        return entries;
    }
};

}  // namespace

nlohmann::json jsonOf(const PlistValue& value) { return std::visit(ToJson{}, value.storage); }

// The parser's signed and unsigned integers are separate JSON types, and each keeps its own width
// and sign here.
PlistValue plistOf(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer: return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: return value.get<std::uint64_t>();
    case nlohmann::json::value_t::number_float: return value.get<double>();
    case nlohmann::json::value_t::string: return value.get<std::string>();
    case nlohmann::json::value_t::array: {
        PlistArray elements;
        for (const nlohmann::json& element : value) elements.push_back(plistOf(element));
        return elements;
    }
    case nlohmann::json::value_t::object: {
        PlistDictionary entries;
        for (const auto& [key, entry] : value.items()) entries.emplace(key, plistOf(entry));
        return entries;
    }
    // Reached from nested values too, so a single null deep in an array or object rejects the
    // whole value.
    default: throw std::invalid_argument("a stored value cannot be null");
    }
}

}  // namespace vell::sim
