/*
 * Joins names into one text, either by ICU's list rules for a locale or plainly with commas. The
 * locale form falls back on the plain one when ICU fails to make the formatter or to format.
 */
#include "Vell/UI/Kit/LocaleListText.h"

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace vell {

std::string joinedWithCommas(const std::vector<std::string>& names) {
    std::string joined;
    // The separator goes before a name once there is text: A and B give "A", then "A, B".
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::string joinedAsLocaleList(const std::vector<std::string>& names, std::string_view localeID) {
    // createCanonical needs a null-terminated string, which a string_view does not promise, hence
    // the copy.
    const icu::Locale locale =
        localeID.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(std::string(localeID).c_str());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(locale, status));
    if (U_FAILURE(status) || !formatter) return joinedWithCommas(names);
    std::vector<icu::UnicodeString> items;
    for (const std::string& name : names) items.push_back(icu::UnicodeString::fromUTF8(name));
    icu::UnicodeString formatted;
    formatter->format(items.data(), static_cast<int32_t>(items.size()), formatted, status);
    if (U_FAILURE(status)) return joinedWithCommas(names);
    std::string text;
    formatted.toUTF8String(text);
    return text;
}

}  // namespace vell
