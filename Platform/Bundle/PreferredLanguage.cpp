/*
 * Decides which language the texts are shown in. A language set by the application wins; without
 * one, the locale variables of the environment are read anew on each call and turned into a
 * language tag.
 */
#include "Platform/Bundle/PreferredLanguage.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace vell {

namespace {

// The locale name that decides the language of messages, if any.
std::string messagesLocale() {
    // Follows the POSIX order of precedence; a variable that is set but empty is passed over.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

// "de_DE.UTF-8" becomes "de-DE". The code set is cut off before the comparison, so "C.UTF-8" also
// counts as "C" and gives "en".
std::string environmentLanguage() {
    std::string locale = messagesLocale();
    locale = locale.substr(0, locale.find_first_of(".@"));  // no code set, no modifier
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
    std::replace(locale.begin(), locale.end(), '_', '-');
    return locale;
}

// Texts are looked up on any thread.
struct ApplicationLanguage {
    std::mutex mutex;
    std::optional<std::string> language;
};

ApplicationLanguage& applicationLanguage() {
    static ApplicationLanguage chosen;
    return chosen;
}

}  // namespace

std::string preferredLanguage() {
    ApplicationLanguage& chosen = applicationLanguage();
    {
        const std::scoped_lock lock(chosen.mutex);
        // The string is copied out while the lock is held, so a change on another thread cannot
        // touch the result.
        if (chosen.language) return *chosen.language;
    }
    return environmentLanguage();
}

// Passing no value drops the earlier choice and goes back to the environment's language.
void setApplicationLanguage(std::optional<std::string> language) {
    ApplicationLanguage& chosen = applicationLanguage();
    const std::scoped_lock lock(chosen.mutex);
    chosen.language = std::move(language);
}

}  // namespace vell
