/*
 * Turns the text of a file URL into a path, checking scheme, host and the absence of a query or
 * fragment on the raw text before any escape is decoded.
 */
#include "Platform/Files/FileURL.h"

#include <cctype>

namespace vell {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Only `text` is folded, so `prefix` must be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t index = 0; index < prefix.size(); ++index) {
        if (std::tolower(static_cast<unsigned char>(text[index])) != prefix[index]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded += text[index];
            continue;
        }
        // Both digits must exist: "ab%4" has its percent sign at 2 and size 4, so 4 >= 4 refuses
        // it.
        if (index + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[index + 1]);
        const int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        index += 2;
    }
    return decoded;
}

std::optional<std::filesystem::path> filePathOfURL(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (!startsWithIgnoringCase(url, kScheme)) return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    // Drops the host but keeps its slash, which the next check needs.
    if (startsWithIgnoringCase(rest, "localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    // Looks for the raw characters only, so an escaped "%3F" passes and becomes a question mark in
    // the path.
    if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    auto path = percentDecoded(rest);
    if (!path) return std::nullopt;
    return std::filesystem::path(*path);
}

}  // namespace vell
