#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vell {

// An error of the screen-capture platform: its code and description.
class ScreenCaptureError : public std::runtime_error {
public:
    ScreenCaptureError(std::int32_t code, const std::string& description)
        : std::runtime_error(description), code_(code) {}

    std::int32_t code() const { return code_; }

private:
    std::int32_t code_;
};

// The user has not allowed screen capture.
inline constexpr std::int32_t kScreenCaptureUserDeclined = -3801;

}  // namespace vell
