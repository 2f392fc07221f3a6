/*
 * Wraps ICU's regular expressions for callers that hold UTF-8. Compiling happens once, in the two
 * factory functions, and copies of a pattern share the result; each replacement converts the text
 * to UTF-16, runs a matcher of its own and converts back. Failures surface as exceptions, never as
 * unchanged text.
 */
#include "Vell/Diagnostics/TextPattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace vell {

namespace {

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

// ICU replacement texts treat "$" and "\" as template characters.
icu::UnicodeString literalReplacement(const std::string& replacement) {
    // "a$1" becomes "a\$1". Going byte by byte is sound because neither character occurs inside a
    // multi-byte UTF-8 sequence.
    std::string escaped;
    for (const char c : replacement) {
        if (c == '$' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return unicode(escaped);
}

// Throws std::invalid_argument when ICU rejects the pattern.
std::unique_ptr<icu::RegexPattern> compile(std::string_view source, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(unicode(source), flags, where, status));
    if (U_FAILURE(status)) throw std::invalid_argument("bad pattern: " + std::string(u_errorName(status)));
    return pattern;
}

}  // namespace

struct TextPattern::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

TextPattern TextPattern::regex(std::string_view pattern) {
    return TextPattern(std::make_shared<const Compiled>(Compiled{compile(pattern, 0)}));
}

// With the literal flag metacharacters stand for themselves, so `text` must not be escaped first.
TextPattern TextPattern::plainTextIgnoringCase(std::string_view text) {
    return TextPattern(std::make_shared<const Compiled>(Compiled{compile(text, UREGEX_LITERAL | UREGEX_CASE_INSENSITIVE)}));
}

std::string TextPattern::replaceAll(const std::string& text, const std::string& replacement) const {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string without copying it, so it has to outlive the matcher.
    const auto input = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
    if (U_SUCCESS(status)) matcher->setStackLimit(0, status);  // long texts may backtrack deeply; never give up
    // Falling back to `input` only gives `output` a value; the check below throws in that case.
    const auto output = U_SUCCESS(status) ? matcher->replaceAll(literalReplacement(replacement), status) : input;
    // Handing back the text unreplaced could leak what the caller meant to hide.
    if (U_FAILURE(status)) throw std::runtime_error("replacing text failed: " + std::string(u_errorName(status)));
    std::string result;
    output.toUTF8String(result);
    return result;
}

std::string escapedForPattern(std::string_view text) {
    // The hyphen is not listed, so the result belongs outside a character class.
    constexpr std::string_view kMetacharacters = "\\^$.|?*+()[]{}";
    std::string escaped;
    for (const char c : text) {
        if (kMetacharacters.find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace vell
