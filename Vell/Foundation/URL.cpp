#include "Vell/Foundation/URL.h"

#include <algorithm>
#include <cctype>

namespace vell {

namespace {

bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The characters of RFC 3986 (unreserved and reserved), "%" apart.
bool isURLCharacter(char c) {
    static constexpr std::string_view kPunctuation = "-._~:/?#[]@!$&'()*+,;=";
    return isAlphanumeric(c) || kPunctuation.find(c) != std::string_view::npos;
}

// Length of the scheme, the colon excluded; 0 when the text does not begin with one.
std::size_t schemeLength(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return 0;
    const bool valid = std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return isAlphanumeric(c) || c == '+' || c == '-' || c == '.';
    });
    return valid ? colon : 0;
}

bool hasOnlyURLCharacters(std::string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '%') {
            if (index + 2 >= text.size() || !isHexDigit(text[index + 1]) || !isHexDigit(text[index + 2])) return false;
            index += 2;
        } else if (!isURLCharacter(text[index])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    if (schemeLength(text) == 0 || !hasOnlyURLCharacters(text)) return std::nullopt;
    return URL(std::string(text));
}

std::string URL::scheme() const {
    std::string scheme = text_.substr(0, schemeLength(text_));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

URL URL::appendingPathComponent(std::string_view component) const {
    const auto end = text_.find_first_of("?#");
    std::string base = text_.substr(0, end);
    const std::string rest = end == std::string::npos ? std::string() : text_.substr(end);
    if (!base.ends_with('/')) base += '/';
    return URL(base + std::string(component) + rest);
}

}  // namespace vell
