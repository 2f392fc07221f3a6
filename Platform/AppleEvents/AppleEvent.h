#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// Apple events as another process sends them to the application: a class and an identifier, parameters and
// attributes keyed by four-character codes, each a descriptor of a type and its raw bytes. Plain values; any
// thread.

using FourCharCode = std::uint32_t;

// The code the four characters spell, first character in the high byte ('GURL'). Text of another length
// gives 0.
constexpr FourCharCode fourCharCode(std::string_view text) {
    if (text.size() != 4) return 0;
    FourCharCode code = 0;
    for (const char c : text) code = (code << 8) | static_cast<std::uint8_t>(c);
    return code;
}

// The four characters of a code, as the code spells them.
std::string fourCharText(FourCharCode code);

namespace appleEvents {
inline constexpr FourCharCode kInternetEventClass = fourCharCode("GURL");
inline constexpr FourCharCode kGetURL = fourCharCode("GURL");
inline constexpr FourCharCode kCoreEventClass = fourCharCode("aevt");
inline constexpr FourCharCode kReopenApplication = fourCharCode("rapp");
inline constexpr FourCharCode kDirectObject = fourCharCode("----");
inline constexpr FourCharCode kSenderPID = fourCharCode("spid");
}  // namespace appleEvents

// Descriptor types.
namespace descriptorTypes {
inline constexpr FourCharCode kSInt16 = fourCharCode("shor");
inline constexpr FourCharCode kSInt32 = fourCharCode("long");
inline constexpr FourCharCode kSInt64 = fourCharCode("comp");
inline constexpr FourCharCode kUInt16 = fourCharCode("ushr");
inline constexpr FourCharCode kUInt32 = fourCharCode("magn");
inline constexpr FourCharCode kUInt64 = fourCharCode("ucom");
inline constexpr FourCharCode kFloat32 = fourCharCode("sing");
inline constexpr FourCharCode kFloat64 = fourCharCode("doub");
inline constexpr FourCharCode kUTF8Text = fourCharCode("utf8");
inline constexpr FourCharCode kText = fourCharCode("TEXT");
}  // namespace descriptorTypes

struct AppleEventDescriptor {
    FourCharCode type = 0;
    std::vector<std::uint8_t> data;

    // The text of a text descriptor ('utf8', 'TEXT'); none for any other type.
    std::optional<std::string> stringValue() const;
    // The descriptor coerced to a 32-bit integer, as the Apple-event manager coerces: an integer type whose
    // value fits, a floating-point type holding a whole number that fits, or text that spells one; none for
    // anything else, and for data of the wrong size.
    std::optional<std::int32_t> coercedInt32() const;

    bool operator==(const AppleEventDescriptor&) const = default;
};

struct AppleEvent {
    FourCharCode eventClass = 0;
    FourCharCode eventID = 0;
    std::map<FourCharCode, AppleEventDescriptor> parameters;
    std::map<FourCharCode, AppleEventDescriptor> attributes;

    const AppleEventDescriptor* parameter(FourCharCode keyword) const;
    const AppleEventDescriptor* attribute(FourCharCode keyword) const;

    bool operator==(const AppleEvent&) const = default;
};

}  // namespace vell
