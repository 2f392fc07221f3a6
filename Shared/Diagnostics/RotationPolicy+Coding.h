#pragma once

#include "Shared/Diagnostics/RotationPolicy.h"

#include <cstdint>
#include <limits>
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

template <class Json>
std::uint64_t decodeUnsigned(const Json& json, const char* key) {
    const auto& value = requiredPolicyField(json, key);
    if (value.is_number_unsigned()) return value.template get<std::uint64_t>();
    if (value.is_number_integer() && value.template get<std::int64_t>() >= 0) return value.template get<std::uint64_t>();
    rejectPolicyField(key, "an unsigned 64-bit integer");
}

template <class Json>
std::int64_t decodeSigned(const Json& json, const char* key) {
    const auto& value = requiredPolicyField(json, key);
    if (value.is_number_unsigned()) {
        if (value.template get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            rejectPolicyField(key, "a 64-bit integer");
        }
        return value.template get<std::int64_t>();
    }
    if (value.is_number_integer()) return value.template get<std::int64_t>();
    rejectPolicyField(key, "a 64-bit integer");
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
    policy.maxFileSizeBytes = detail::decodeUnsigned(json, "maxFileSizeBytes");
    policy.rotationInterval = detail::decodeDouble(json, "rotationInterval");
    policy.retentionDays = detail::decodeSigned(json, "retentionDays");
    policy.maxFileCount = detail::decodeSigned(json, "maxFileCount");
}

}  // namespace vell
