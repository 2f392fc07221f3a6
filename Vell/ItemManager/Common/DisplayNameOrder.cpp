/*
 * Orders display names for showing to the person, by folding copies of both names and handing them
 * to a locale's collation. The locale is chosen once, on first use, and kept for the life of the
 * process.
 */
#include "Vell/ItemManager/Common/DisplayNameOrder.h"

#include <locale>
#include <stdexcept>
#include <string>

namespace vell {

namespace {

const std::locale& userLocale() {
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

// Lowers only the letters A to Z; other bytes, such as those of UTF-8 accented letters, pass
// through unchanged. Under byte order "Zoom" would come before "apple" without this, since 'Z' is
// 90 and 'a' is 97.
std::string folded(std::string_view text) {
    std::string result(text);
    for (char& character : result) {
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
    }
    return result;
}

}  // namespace

bool precedesCaseInsensitively(std::string_view left, std::string_view right) {
    const std::string foldedLeft = folded(left);
    const std::string foldedRight = folded(right);
    const auto& collate = std::use_facet<std::collate<char>>(userLocale());
    return collate.compare(foldedLeft.data(), foldedLeft.data() + foldedLeft.size(), foldedRight.data(),
                           foldedRight.data() + foldedRight.size()) < 0;
}

}  // namespace vell
