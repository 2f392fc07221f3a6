#include "Platform/Bundle/LocalizedFormat.h"

#include <initializer_list>

namespace vell {

namespace {

// The length of the integer placeholder that `text` begins with; 0 when it begins with none.
std::size_t placeholderLength(std::string_view text) {
    for (const std::string_view placeholder : {"%lld", "%1$lld"}) {
        if (text.starts_with(placeholder)) return placeholder.size();
    }
    return 0;
}

}  // namespace

std::string formatLocalized(std::string_view format, std::int64_t value) {
    std::string text;
    std::size_t at = 0;
    while (at < format.size()) {
        const std::string_view rest = format.substr(at);
        if (rest.starts_with("%%")) {
            text += '%';
            at += 2;
        } else if (const std::size_t length = placeholderLength(rest)) {
            text += std::to_string(value);
            at += length;
        } else {
            text += format[at++];
        }
    }
    return text;
}

}  // namespace vell
