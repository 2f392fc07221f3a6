#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vell {

// Text at the boundaries where it must be Unicode: UTF-8 is well formed when it has no stray, overlong or cut
// sequence, no surrogate and nothing above U+10FFFF. NUL is a character like any other.
bool isValidUtf8(std::string_view text);

// The text as UTF-16 code units; none when it is not well-formed UTF-8.
std::optional<std::u16string> utf16FromUtf8(std::string_view text);

// UTF-16 as UTF-8; a surrogate without its partner becomes U+FFFD, so any units give valid text.
std::string utf8FromUtf16(std::u16string_view units);

// The scalar value at `position`, below the text's size, moving `position` past it; where no well-formed sequence
// starts, U+FFFD for the one byte, so that any bytes read as some text.
char32_t scalarOfUtf8At(std::string_view text, std::size_t& position);
// Scalar values as UTF-8; one that is a surrogate or above U+10FFFF becomes U+FFFD.
std::string utf8FromScalars(std::u32string_view scalars);

}  // namespace vell
