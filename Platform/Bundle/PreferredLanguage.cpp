#include "Platform/Bundle/PreferredLanguage.h"

#include <algorithm>
#include <cstdlib>

namespace vell {

namespace {

// The locale name that decides the language of messages, if any.
std::string messagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

std::string preferredLanguage() {
    std::string locale = messagesLocale();
    locale = locale.substr(0, locale.find_first_of(".@"));  // no code set, no modifier
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
    std::replace(locale.begin(), locale.end(), '_', '-');
    return locale;
}

}  // namespace vell
