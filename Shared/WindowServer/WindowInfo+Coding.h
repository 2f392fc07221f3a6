#pragma once

#include "Platform/Coding/ExactInteger.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <stdexcept>
#include <string>

// The coded form the application and the item service agree on: a keyed record with "windowID", "ownerPID",
// "bounds" ([[x, y], [width, height]]), "layer", "title" and "ownerName" (each only when present) and
// "isOnScreen", written in that order (an order-keeping JSON type keeps it). Decoding needs every key but the
// two names, each of its own type, and ignores other keys. Works with any nlohmann JSON type, so messages coded
// as CBOR carry it unchanged.

namespace vell {

class WindowInfoDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

[[noreturn]] inline void rejectWindowInfoField(const char* key, const char* expected) {
    throw WindowInfoDecodingError(std::string("window record \"") + key + "\" is missing or not " + expected);
}

template <class Json>
const Json* windowInfoField(const Json& json, const char* key) {
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

template <std::integral T, class Json>
T decodeWindowInfoInteger(const Json& json, const char* key, const char* expected) {
    const Json* value = windowInfoField(json, key);
    const auto number = value ? exactInteger<T>(*value) : std::nullopt;
    if (!number) rejectWindowInfoField(key, expected);
    return *number;
}

template <class Json>
std::pair<double, double> decodeWindowInfoPair(const Json& pair) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
        rejectWindowInfoField("bounds", "a pair of number pairs");
    }
    return {pair[0].template get<double>(), pair[1].template get<double>()};
}

template <class Json>
Rect decodeWindowInfoBounds(const Json& json) {
    const Json* bounds = windowInfoField(json, "bounds");
    if (!bounds || !bounds->is_array() || bounds->size() != 2) rejectWindowInfoField("bounds", "a pair of number pairs");
    const auto [x, y] = decodeWindowInfoPair((*bounds)[0]);
    const auto [width, height] = decodeWindowInfoPair((*bounds)[1]);
    return makeRect(x, y, width, height);
}

// Missing and null both read as absent.
template <class Json>
std::optional<std::string> decodeWindowInfoName(const Json& json, const char* key) {
    const Json* value = windowInfoField(json, key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) rejectWindowInfoField(key, "text");
    return value->template get<std::string>();
}

template <class Json>
bool decodeWindowInfoFlag(const Json& json, const char* key) {
    const Json* value = windowInfoField(json, key);
    if (!value || !value->is_boolean()) rejectWindowInfoField(key, "a flag");
    return value->template get<bool>();
}

}  // namespace detail

template <class Json>
void to_json(Json& json, const WindowInfo& window) {
    json = Json::object();
    json["windowID"] = window.windowID;
    json["ownerPID"] = window.ownerPID;
    json["bounds"] = Json::array({Json::array({window.bounds.origin.x, window.bounds.origin.y}),
                                  Json::array({window.bounds.size.width, window.bounds.size.height})});
    json["layer"] = window.layer;
    if (window.title) json["title"] = *window.title;
    if (window.ownerName) json["ownerName"] = *window.ownerName;
    json["isOnScreen"] = window.isOnScreen;
}

// Throws WindowInfoDecodingError for anything but a keyed record with the required fields.
template <class Json>
void from_json(const Json& json, WindowInfo& window) {
    if (!json.is_object()) throw WindowInfoDecodingError("window record is not a keyed record");
    window.windowID = detail::decodeWindowInfoInteger<WindowID>(json, "windowID", "an unsigned 32-bit number");
    window.ownerPID = detail::decodeWindowInfoInteger<ProcessID>(json, "ownerPID", "a signed 32-bit number");
    window.bounds = detail::decodeWindowInfoBounds(json);
    window.layer = detail::decodeWindowInfoInteger<std::int64_t>(json, "layer", "an integer");
    window.title = detail::decodeWindowInfoName(json, "title");
    window.ownerName = detail::decodeWindowInfoName(json, "ownerName");
    window.isOnScreen = detail::decodeWindowInfoFlag(json, "isOnScreen");
}

}  // namespace vell
