#pragma once

#include <stdexcept>

namespace vell {

// A profile's file, or a file of profiles, that cannot be read.
class ProfileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vell
