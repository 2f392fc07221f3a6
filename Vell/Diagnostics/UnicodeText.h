#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// Small questions about UTF-8 text, answered by ICU. White space is Unicode's, line breaks included.

// The number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);

// Bytes read from outside as UTF-8 text: each ill-formed sequence becomes U+FFFD.
std::string replacingInvalidUtf8(std::string_view bytes);

// The text without leading and trailing white space.
std::string trimmingWhiteSpace(std::string_view text);

// The text in lower case, by Unicode's rules for no particular language.
std::string lowercased(std::string_view text);

// The maximal runs of characters that are not white space, in order.
std::vector<std::string> whiteSpaceSeparatedWords(std::string_view text);

}  // namespace vell
