#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

namespace vell {

// A stored value that does not read: which key, and why.
class SettingsDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value the JSON form cannot hold.
class SettingsEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The number, for writing as JSON; SettingsEncodingError for an infinity or NaN, which JSON cannot hold.
inline double encodableNumber(double value) {
    if (!std::isfinite(value)) {
        throw SettingsEncodingError("Unable to encode " + std::to_string(value) + " directly in JSON");
    }
    return value;
}

}  // namespace vell
