#pragma once

#include <stdexcept>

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

}  // namespace vell
