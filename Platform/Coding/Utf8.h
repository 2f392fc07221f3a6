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

}  // namespace vell
