#include "Platform/Bundle/LocalizedFormat.h"

#include <initializer_list>

namespace vell {

namespace {

// The length of the placeholder that `text` begins with; 0 when it begins with none of them.
std::size_t placeholderLength(std::string_view text, std::initializer_list<std::string_view> placeholders) {
    for (const std::string_view placeholder : placeholders) {
        if (text.starts_with(placeholder)) return placeholder.size();
    }
    return 0;
}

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

}  // namespace

std::string formatLocalized(std::string_view format, std::int64_t value) {
    return fillPlaceholders(format, {"%lld", "%1$lld"}, std::to_string(value));
}

std::string formatLocalized(std::string_view format, std::string_view value) {
    return fillPlaceholders(format, {"%@", "%1$@"}, value);
}

}  // namespace vell
