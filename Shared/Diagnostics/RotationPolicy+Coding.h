#pragma once

#include "Platform/Coding/ExactInteger.h"
#include "Shared/Diagnostics/RotationPolicy.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// The coded form both sides of a logging configuration agree on: a keyed record with exactly the keys
// "maxFileSizeBytes", "rotationInterval", "retentionDays" and "maxFileCount", written in that order (an
// order-keeping JSON type keeps it). Decoding needs all four with their own types and ignores other keys.
// Works with any nlohmann JSON type, so messages coded as CBOR carry it unchanged.

namespace vell {

class RotationPolicyDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <class Json>
const Json& requiredPolicyField(const Json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end()) throw RotationPolicyDecodingError(std::string("rotation policy lacks \"") + key + "\"");
    return *found;
}

[[noreturn]] inline void rejectPolicyField(const char* key, const char* expected) {
    throw RotationPolicyDecodingError(std::string("rotation policy \"") + key + "\" is not " + expected);
}

template <std::integral T, class Json>
T decodePolicyInteger(const Json& json, const char* key, const char* expected) {
    const auto number = exactInteger<T>(requiredPolicyField(json, key));
    if (!number) rejectPolicyField(key, expected);
    return *number;
}

template <class Json>
double decodeDouble(const Json& json, const char* key) {
    const auto& value = requiredPolicyField(json, key);
    if (!value.is_number()) rejectPolicyField(key, "a number");
    return value.template get<double>();
}

}  // namespace detail

template <class Json>
void to_json(Json& json, const RotationPolicy& policy) {
    json = Json::object();
    json["maxFileSizeBytes"] = policy.maxFileSizeBytes;
    json["rotationInterval"] = policy.rotationInterval;
    json["retentionDays"] = policy.retentionDays;
    json["maxFileCount"] = policy.maxFileCount;
}

// Throws RotationPolicyDecodingError for anything but a keyed record with the four fields.
template <class Json>
void from_json(const Json& json, RotationPolicy& policy) {
    if (!json.is_object()) throw RotationPolicyDecodingError("rotation policy is not a keyed record");
    policy.maxFileSizeBytes =
        detail::decodePolicyInteger<std::uint64_t>(json, "maxFileSizeBytes", "an unsigned 64-bit integer");
    policy.rotationInterval = detail::decodeDouble(json, "rotationInterval");
    policy.retentionDays = detail::decodePolicyInteger<std::int64_t>(json, "retentionDays", "a 64-bit integer");
    policy.maxFileCount = detail::decodePolicyInteger<std::int64_t>(json, "maxFileCount", "a 64-bit integer");
}

}  // namespace vell
