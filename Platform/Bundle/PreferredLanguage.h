#pragma once

#include <string>

namespace vell {

// The user's language for messages, as a BCP 47 tag, from the locale environment in POSIX order (LC_ALL,
// LC_MESSAGES, LANG): "de_DE.UTF-8" is "de-DE". "en" when none is set, or for the "C" and "POSIX" locales.
std::string preferredLanguage();

}  // namespace vell
