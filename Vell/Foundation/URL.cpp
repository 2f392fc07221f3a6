/*
 * Checks, takes apart and rebuilds URLs kept as a single string. Parsing validates the scheme and
 * the characters once; the accessors then search the stored text on each call and rely on that
 * check. Queries are split first and percent-decoded afterwards, and the editing methods return a
 * new URL without parsing it again.
 */
#include "Vell/Foundation/URL.h"

#include "Platform/Coding/Utf8.h"

#include <algorithm>
#include <cctype>

namespace vell {

namespace {

// The cast matters: the character functions are undefined for negative values, which a char above
// 127 may have.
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
    // Only the first colon counts. In "dir/a:b" the slash before it is no scheme character, so the
    // length is 0 and the text passes for a relative reference.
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

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Parsing has checked every "%" is followed by two hexadecimal digits.
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // "%2F" becomes 2 * 16 + 15 = 47, a slash. A "+" is left as it is, not turned into a
        // space.
        if (text[index] == '%' && index + 2 < text.size()) {
            decoded += static_cast<char>(hexValue(text[index + 1]) * 16 + hexValue(text[index + 2]));
            index += 2;
        } else {
            decoded += text[index];
        }
    }
    // Decoding is all or nothing: "a%20%FF" comes back whole as written, since FF is never valid
    // in UTF-8.
    return isValidUtf8(decoded) ? decoded : std::string(text);
}

std::string percentEncoded(std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        if (isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            // Works byte by byte, so a two-byte character such as "é" becomes "%C3%A9". The
            // unsigned copy keeps the table indexes from going negative.
            const auto byte = static_cast<unsigned char>(c);
            encoded += {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
        }
    }
    return encoded;
}

URLQueryItem queryItem(std::string_view text) {
    // Split at the first "=" and before decoding: "a=b=c" has the value "b=c", and an encoded
    // "%3D" never separates.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return {percentDecoded(text), std::nullopt};
    return {percentDecoded(text.substr(0, equals)), percentDecoded(text.substr(equals + 1))};
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    if (schemeLength(text) == 0 || !hasOnlyURLCharacters(text)) return std::nullopt;
    return URL(std::string(text));
}

bool URL::isRelativeReference(std::string_view text) { return schemeLength(text) == 0 && hasOnlyURLCharacters(text); }

std::string URL::scheme() const {
    std::string scheme = text_.substr(0, schemeLength(text_));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

std::optional<std::string> URL::host() const {
    // Parsing guarantees a scheme, so adding 1 steps over its colon.
    const std::string_view rest = std::string_view(text_).substr(schemeLength(text_) + 1);
    if (!rest.starts_with("//")) return std::nullopt;
    // The search starts after the two slashes, hence the 2 taken off the length. When nothing is
    // found the count is huge and substr stops at the end.
    std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // A bracketed address contains colons, so it is cut at "]" before the port rule below applies:
    // "[::1]:80" gives "[::1]".
    if (authority.starts_with('[')) return std::string(authority.substr(0, authority.find(']') + 1));
    return std::string(authority.substr(0, authority.find(':')));
}

std::optional<std::vector<URLQueryItem>> URL::queryItems() const {
    const auto question = text_.find('?');
    if (question == std::string::npos) return std::nullopt;
    const std::string_view query = std::string_view(text_).substr(question + 1, text_.find('#', question) - question - 1);
    std::vector<URLQueryItem> items;
    std::size_t start = 0;
    for (;;) {
        const auto ampersand = query.find('&', start);
        // An empty stretch still makes an item: "a&" yields "a" and then an item with an empty
        // name.
        items.push_back(queryItem(query.substr(start, ampersand - start)));
        if (ampersand == std::string_view::npos) break;
        start = ampersand + 1;
    }
    return items;
}

URL URL::settingQueryItems(const std::vector<URLQueryItem>& items) const {
    const auto fragment = text_.find('#');
    // Taking the earlier of the two positions keeps a "?" inside the fragment from being read as
    // the start of the query.
    std::string text = text_.substr(0, std::min(text_.find('?'), fragment)) + '?';
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0) text += '&';
        text += percentEncoded(items[index].name);
        if (items[index].value) text += '=' + percentEncoded(*items[index].value);
    }
    if (fragment != std::string::npos) text += text_.substr(fragment);
    return URL(std::move(text));
}

// The component goes in unchanged before the first "?" or "#", with a slash added only if needed:
// "vell:a?x=1" with "b" becomes "vell:a/b?x=1".
URL URL::appendingPathComponent(std::string_view component) const {
    const auto end = text_.find_first_of("?#");
    std::string base = text_.substr(0, end);
    const std::string rest = end == std::string::npos ? std::string() : text_.substr(end);
    if (!base.ends_with('/')) base += '/';
    return URL(base + std::string(component) + rest);
}

}  // namespace vell
