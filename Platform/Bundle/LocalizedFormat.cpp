/*
 * Fills placeholders in localised texts, in two ways. A text with one value is matched against
 * fixed spellings, and every match receives that value. A text with several values has each
 * placeholder parsed into a position, a kind and a length, then checked against the argument list
 * before anything is inserted. Both scan the format once from left to right and append to a new
 * string, so inserted values are never searched for placeholders themselves.
 */
#include "Platform/Bundle/LocalizedFormat.h"

#include <cctype>
#include <initializer_list>
#include <optional>

namespace vell {

namespace {

// The length of the placeholder that `text` begins with; 0 when it begins with none of them.
std::size_t placeholderLength(std::string_view text, std::initializer_list<std::string_view> placeholders) {
    for (const std::string_view placeholder : placeholders) {
        if (text.starts_with(placeholder)) return placeholder.size();
    }
    return 0;
}

// "%%" is tested before the placeholders, so that "%%lld" comes out as the literal "%lld" and is
// not filled. With the value 5, "%lld%% of %1$lld" becomes "5% of 5".
std::string fillPlaceholders(std::string_view format, std::initializer_list<std::string_view> placeholders,
                             std::string_view value) {
    std::string text;
    std::size_t at = 0;
    while (at < format.size()) {
        const std::string_view rest = format.substr(at);
        if (rest.starts_with("%%")) {
            text += '%';
            at += 2;
        } else if (const std::size_t length = placeholderLength(rest, placeholders)) {
            text += value;
            at += length;
        } else {
            text += format[at++];
        }
    }
    return text;
}

// A placeholder of several values: which one (from 0) it names, whether it wants text, and its length.
struct Placeholder {
    std::size_t index;
    bool wantsText;
    std::size_t length;
};

// The placeholder `text` begins with (after its "%"), given the index the next one in turn would name.
std::optional<Placeholder> placeholderAt(std::string_view text, std::size_t nextIndex) {
    // Starts past the "%". For "%2$lld" the digit gives number 2, "$" moves `at` to 3, and the
    // result is index 1, an integer, length 6.
    std::size_t at = 1;
    std::size_t index = nextIndex;
    if (at < text.size() && text[at] >= '1' && text[at] <= '9') {
        std::size_t number = 0;
        // The bound keeps a long run of digits from overflowing. Reading stops once the number
        // reaches 1000, and a further digit then fails the test for "$", so "%10000$@" is no
        // placeholder.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && number < 1000) {
            number = number * 10 + static_cast<std::size_t>(text[at++] - '0');
        }
        if (at >= text.size() || text[at] != '$') return std::nullopt;
        ++at;
        // Cannot wrap below zero, since the first digit is 1 to 9.
        index = number - 1;
    }
    const std::string_view kind = text.substr(at);
    if (kind.starts_with("@")) return Placeholder{index, true, at + 1};
    if (kind.starts_with("lld")) return Placeholder{index, false, at + 3};
    if (kind.starts_with("d")) return Placeholder{index, false, at + 1};
    return std::nullopt;
}

// The value as the placeholder shows it; none when it is of the other kind.
std::optional<std::string> shown(const LocalizedArgument& argument, bool wantsText) {
    // Also guards the std::get calls below, which would throw on the other alternative.
    if (wantsText != std::holds_alternative<std::string_view>(argument)) return std::nullopt;
    if (wantsText) return std::string(std::get<std::string_view>(argument));
    return std::to_string(std::get<std::int64_t>(argument));
}

}  // namespace

std::string formatLocalized(std::string_view format, const std::vector<LocalizedArgument>& arguments) {
    std::string text;
    std::size_t at = 0;
    std::size_t nextIndex = 0;
    while (at < format.size()) {
        const std::string_view rest = format.substr(at);
        if (rest.starts_with("%%")) {
            text += '%';
            at += 2;
            continue;
        }
        const auto placeholder = rest.starts_with('%') ? placeholderAt(rest, nextIndex) : std::nullopt;
        // Only the "%" is copied here; the characters after it go through the loop as ordinary
        // text, and the turn does not advance.
        if (!placeholder) {
            text += format[at++];
            continue;
        }
        // Counting goes on from the placeholder just read, even a numbered one: in "%2$@ %@" the
        // second names the third value. A placeholder that cannot be filled still uses up its
        // turn, so those after it keep their values.
        nextIndex = placeholder->index + 1;
        const auto value = placeholder->index < arguments.size()
                               ? shown(arguments[placeholder->index], placeholder->wantsText)
                               : std::nullopt;
        // Putting the placeholder back as written keeps the mistake visible in the text.
        text += value ? *value : std::string(rest.substr(0, placeholder->length));
        at += placeholder->length;
    }
    return text;
}

std::string formatLocalized(std::string_view format, std::int64_t value) {
    return fillPlaceholders(format, {"%lld", "%1$lld"}, std::to_string(value));
}

std::string formatLocalized(std::string_view format, std::string_view value) {
    return fillPlaceholders(format, {"%@", "%1$@"}, value);
}

}  // namespace vell
