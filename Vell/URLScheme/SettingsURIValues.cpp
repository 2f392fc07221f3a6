#include "Vell/URLScheme/SettingsURIValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace vell::SettingsURIHandler {

namespace {

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    return std::ranges::equal(text, lowerCase, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// Numbers read the same whatever locale the process runs in.
locale_t posixLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

std::optional<bool> parseBool(std::string_view text) {
    for (const std::string_view yes : {"true", "1", "yes"}) {
        if (equalsIgnoringCase(text, yes)) return true;
    }
    for (const std::string_view no : {"false", "0", "no"}) {
        if (equalsIgnoringCase(text, no)) return false;
    }
    return std::nullopt;
}

ParsedNumber parseNumber(const std::string& text) {
    // The conversion skips leading white space itself, which a value may not have.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return {};
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, posixLocale());
    if (end != text.c_str() + text.size()) return {};
    if (!std::isfinite(value)) return {ParsedNumber::Outcome::nonFinite};
    return {ParsedNumber::Outcome::finite, value};
}

double snappedIconRefreshInterval(double clamped) {
    if (clamped <= 0) return 0;
    // Kept in floating point: the reciprocal of the tiniest positive value is beyond every integer type.
    const double perSecond = std::round(1 / clamped);
    if (perSecond <= 1) return 1.0;
    return 1 / std::min(perSecond, 30.0);
}

std::optional<std::int64_t> parseGridColumns(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
    }
    std::int64_t columns = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), columns);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::clamp<std::int64_t>(columns, 2, 10);
}

}  // namespace vell::SettingsURIHandler
