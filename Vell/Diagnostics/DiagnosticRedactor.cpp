/*
 * Replaces personal data in two passes over the same text. The first looks for the user's own
 * terms, which the constructor gathers, cleans, orders and compiles once; the second applies
 * general patterns shared by all redactors. Each replacement works on the result of the one
 * before, so order matters: longer terms go before shorter ones, and the user's own home folder
 * becomes "~" before the general home path pattern can claim it.
 */
#include "Vell/Diagnostics/DiagnosticRedactor.h"

#include "Vell/Diagnostics/UnicodeText.h"

#include <algorithm>

namespace vell {

namespace {

// The characters that end a home folder path: its own "/", white space, a quote, a backquote, or a closing
// bracket (the inside of a character class).
constexpr std::string_view kPathTerminators = R"(/\s"'`)\])";

// The "+" needs at least one character, so a bare "/Users/" stays, while "/Users/anna/Library"
// becomes "/Users/<user>/Library".
std::string homePathPattern(std::string_view prefix) {
    return std::string(prefix) + "[^" + std::string(kPathTerminators) + "]+";
}

}  // namespace

DiagnosticRedactor::DiagnosticRedactor(std::string_view userName, std::string_view fullName,
                                       std::string_view homeDirectory)
    : terms_(normalizeTerms(defaultTerms(userName, fullName, homeDirectory))) {
    // Kept in the order of terms_, which redact() follows.
    for (const auto& term : terms_) termReplacements_.push_back(termReplacement(term));
}

std::vector<DiagnosticRedactor::Term> DiagnosticRedactor::defaultTerms(std::string_view userName,
                                                                        std::string_view fullName,
                                                                        std::string_view homeDirectory) {
    // Values go in raw and may be blank or repeated; normalizeTerms sorts that out.
    std::vector<Term> terms{{std::string(homeDirectory), kHomePlaceholder}, {std::string(userName), kUserPlaceholder}};
    if (auto trimmed = trimmingWhiteSpace(fullName); !trimmed.empty()) terms.push_back({std::move(trimmed), kUserPlaceholder});
    for (auto& word : whiteSpaceSeparatedWords(fullName)) terms.push_back({std::move(word), kUserPlaceholder});
    return terms;
}

std::vector<DiagnosticRedactor::Term> DiagnosticRedactor::normalizeTerms(std::vector<Term> terms) {
    std::vector<Term> kept;
    for (auto& term : terms) {
        // A blank term would put placeholders in place of ordinary spacing or between characters.
        const bool blank = trimmingWhiteSpace(term.value).empty();
        // Duplicates must agree in value and placeholder. A one-word full name arrives both whole
        // and as a word, and is kept once.
        if (!blank && std::find(kept.begin(), kept.end(), term) == kept.end()) kept.push_back(std::move(term));
    }
    // With the shorter "jo" first, "/Users/jo" would already be "/Users/<user>" when the home
    // folder's turn came.
    std::stable_sort(kept.begin(), kept.end(), [](const Term& a, const Term& b) {
        const auto lengthA = characterCount(a.value);
        const auto lengthB = characterCount(b.value);
        if (lengthA != lengthB) return lengthA > lengthB;
        return a.value < b.value;  // UTF-8 byte order is code point order
    });
    return kept;
}

// An exception from replaceAll passes through, so a caller never receives half-redacted text.
std::string DiagnosticRedactor::redact(const std::string& text) const {
    std::string redacted = text;
    for (const auto& replacement : termReplacements_) {
        redacted = replacement.pattern.replaceAll(redacted, replacement.placeholder);
    }
    for (const auto& replacement : patternReplacements()) {
        redacted = replacement.pattern.replaceAll(redacted, replacement.placeholder);
    }
    return redacted;
}

// The patterns that find what the redactor replaces.

DiagnosticRedactor::Replacement DiagnosticRedactor::termReplacement(const Term& term) {
    // Names and paths may hold metacharacters: unescaped, the dot in "j.doe" would match any
    // character. The plain-text case below takes the raw value instead.
    const auto escaped = escapedForPattern(term.value);
    // Tested before the home folder case, so a home folder of "/" also lands here and does not
    // match the slash in "/Users".
    if (characterCount(term.value) <= 2) {
        // A short name only where it stands alone, or "jo" would eat "journal".
        constexpr std::string_view kWordCharacter = R"([\p{L}\p{M}\p{N}_])";
        return {TextPattern::regex("(?i)(?<!" + std::string(kWordCharacter) + ")" + escaped + "(?!" +
                                   std::string(kWordCharacter) + ")"),
                term.placeholder};
    }
    if (term.placeholder == kHomePlaceholder) {
        // Only the whole folder: "/Users/jo" must not turn "/Users/joanna" into "~anna". Another user's folder
        // is left to the home path pattern.
        return {TextPattern::regex("(?i)" + escaped + "(?=[" + std::string(kPathTerminators) + R"(]|\z))"),
                term.placeholder};
    }
    // Names of three characters or more are replaced inside longer words too: "anna" turns
    // "annas-mac" into "<user>s-mac".
    return {TextPattern::plainTextIgnoringCase(term.value), term.placeholder};
}

// Compiled on the first call and then shared. The key-value pattern swallows the key as well:
// `ssid="My Net"; rssi=-50` becomes `<sensitive-value>; rssi=-50`. A hardware address of six pairs
// slips past the IPv6 pattern, which wants eight groups or a "::", and is caught by its own.
const std::vector<DiagnosticRedactor::Replacement>& DiagnosticRedactor::patternReplacements() {
    static const std::vector<Replacement> replacements{
        // Any user's home folder, on a Mac and on this system.
        {TextPattern::regex(homePathPattern("/Users/")), "/Users/<user>"},
        {TextPattern::regex(homePathPattern("/home/")), "/home/<user>"},
        {TextPattern::regex(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"), "<email>"},
        {TextPattern::regex(R"(\b(?:\d{1,3}\.){3}\d{1,3}\b)"), "<ip-address>"},
        {TextPattern::regex(R"((?<![0-9A-Fa-f:])(?:(?:[0-9A-Fa-f]{1,4}:){7}[0-9A-Fa-f]{1,4})"
                            R"(|(?:[0-9A-Fa-f]{1,4}:){1,7}:(?:[0-9A-Fa-f]{1,4}(?::[0-9A-Fa-f]{1,4}){0,5})?)"
                            R"(|::(?:[0-9A-Fa-f]{1,4}(?::[0-9A-Fa-f]{1,4}){0,6})?)(?![0-9A-Fa-f:]))"),
         "<ip-address>"},
        {TextPattern::regex(R"(\b(?:[0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}\b)"), "<mac-address>"},
        {TextPattern::regex(R"((?i)\b(?:ssid|wifi|wifissid|wifinetwork|networkname|devicename|bluetoothdevice)"
                            R"(|audiodevice|focusmode|trigger|triggername|triggervalue|condition|conditionname)"
                            R"(|conditionvalue|scriptpath|scriptoutput|location|locationname|locationlabel))"
                            R"("?\s*[=:]\s*(?:"[^"\r\n]*"|'[^'\r\n]*'|[^,;\r\n]+))"),
         "<sensitive-value>"},
        {TextPattern::regex(R"(-?\d{1,3}\.\d{3,}\s*,\s*-?\d{1,3}\.\d{3,})"), "<coordinates>"},
    };
    return replacements;
}

}  // namespace vell
