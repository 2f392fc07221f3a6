/*
 * Folds ASCII case by byte arithmetic, whatever the locale, and splits text into views that are
 * valid only as long as the caller's characters.
 */
#include "Pellis/TitleText.h"

#include <algorithm>

namespace vell::Pellis {

std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::vector<std::string_view> dotComponents(std::string_view text) {
    std::vector<std::string_view> components;
    for (;;) {
        const auto dot = text.find('.');
        components.push_back(text.substr(0, dot));
        // Must return before the cut: npos + 1 wraps to 0, nothing would be removed and the loop
        // would not end.
        if (dot == std::string_view::npos) return components;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace vell::Pellis
