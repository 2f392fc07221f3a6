#pragma once

#include <stdexcept>

namespace vell {

// Profile data that does not read; the text begins with the key path of the value that failed
// ("generalSettings.showOnHover: key not found").
class ProfileDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vell
