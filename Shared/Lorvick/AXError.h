#pragma once

#include "Platform/Accessibility/AXErrorCode.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vell::lorvick {

// The platform's accessibility error code, the error every failing operation of the library throws; also
// handed out as a value where an attribute's value is an error. Equal to another with the same code.
class AXError : public std::exception {
public:
    static constexpr std::string_view domain = "ApplicationServices.AXError";

    explicit AXError(AXErrorCode code);

    AXErrorCode code() const { return code_; }
    std::int32_t rawValue() const { return static_cast<std::int32_t>(code_); }
    // "AXError." and the code's name ("AXError.CannotComplete"); "AXError.<Unknown>" for a code without one.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const AXError& other) const { return code_ == other.code_; }

private:
    AXErrorCode code_;
    std::string description_;
};

// The codes that mean an element has no value for an attribute (noValue) or has no such attribute
// (attributeUnsupported): empty results for reads, not failures.
constexpr bool meansNoValue(AXErrorCode code) {
    return code == AXErrorCode::noValue || code == AXErrorCode::attributeUnsupported;
}

}  // namespace vell::lorvick
