/*
 * Turns the raw bytes of a descriptor into values a caller can use, and looks descriptors up by
 * keyword. An integer request first picks the C++ type from the descriptor's type code, copies the
 * bytes into it when the size matches exactly, and then narrows the result to 32 bits. A type code
 * outside the numeric set falls through to the text reading, whose string must parse as a whole.
 * Each stage passes an empty optional on, so a failure anywhere ends as no value.
 */
#include "Platform/AppleEvents/AppleEvent.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace vell {

namespace {

// The copy goes through memcpy because a byte vector promises nothing about alignment for T. The
// bytes are taken in the machine's own order.
template <class T>
std::optional<T> readExactly(const std::vector<std::uint8_t>& data) {
    if (data.size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

template <class T>
std::optional<std::int32_t> narrowed(std::optional<T> value) {
    if (!value) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(*value) || std::trunc(*value) != *value) return std::nullopt;
        // Against 2^31, exact in any floating type: in a float the largest 32-bit integer rounds up to 2^31 and,
        // as the bound, let it through.
        constexpr T kBeyond = T(2147483648.0);
        if (*value < -kBeyond || *value >= kBeyond) return std::nullopt;
        return static_cast<std::int32_t>(*value);
    } else {
        // std::cmp_less and std::cmp_greater compare by mathematical value. With a plain < an
        // unsigned 5 would count as below the minimum, since -2147483648 converts to 2147483648.
        if (std::cmp_less(*value, std::numeric_limits<std::int32_t>::min()) ||
            std::cmp_greater(*value, std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(*value);
    }
}

// The number must use up the whole text: "-12" gives -12, while "12 ", "+12" and "1.0" give none,
// as does a number beyond 32 bits.
std::optional<std::int32_t> parsedInt32(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

// The pointer refers into the map, so it holds only while that entry exists; null means the
// keyword is absent.
const AppleEventDescriptor* find(const std::map<FourCharCode, AppleEventDescriptor>& entries, FourCharCode keyword) {
    const auto found = entries.find(keyword);
    return found == entries.end() ? nullptr : &found->second;
}

}  // namespace

std::string fourCharText(FourCharCode code) {
    std::string text(4, ' ');
    // Filled from the end, as the low byte is the last character: 0x4755524C yields 'L' first, at
    // index 3, and ends as "GURL".
    for (int index = 3; index >= 0; --index) {
        text[static_cast<std::size_t>(index)] = static_cast<char>(code & 0xff);
        code >>= 8;
    }
    return text;
}

std::optional<std::string> AppleEventDescriptor::stringValue() const {
    if (type != descriptorTypes::kUTF8Text && type != descriptorTypes::kText) return std::nullopt;
    return std::string(data.begin(), data.end());
}

std::optional<std::int32_t> AppleEventDescriptor::coercedInt32() const {
    namespace types = descriptorTypes;
    switch (type) {
    case types::kSInt16: return narrowed(readExactly<std::int16_t>(data));
    case types::kSInt32: return narrowed(readExactly<std::int32_t>(data));
    case types::kSInt64: return narrowed(readExactly<std::int64_t>(data));
    case types::kUInt16: return narrowed(readExactly<std::uint16_t>(data));
    case types::kUInt32: return narrowed(readExactly<std::uint32_t>(data));
    case types::kUInt64: return narrowed(readExactly<std::uint64_t>(data));
    case types::kFloat32: return narrowed(readExactly<float>(data));
    case types::kFloat64: return narrowed(readExactly<double>(data));
    default: break;
    }
    // Reached only for non-numeric types; a numeric descriptor of the wrong size has already
    // returned none above.
    const auto text = stringValue();
    return text ? parsedInt32(*text) : std::nullopt;
}

const AppleEventDescriptor* AppleEvent::parameter(FourCharCode keyword) const { return find(parameters, keyword); }
const AppleEventDescriptor* AppleEvent::attribute(FourCharCode keyword) const { return find(attributes, keyword); }

}  // namespace vell
