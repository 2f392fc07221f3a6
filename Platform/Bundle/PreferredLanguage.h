#pragma once

#include <optional>
#include <string>

namespace vell {

// The user's language for messages, as a BCP 47 tag: the application's own choice when it made one, else the
// locale environment's in POSIX order (LC_ALL, LC_MESSAGES, LANG): "de_DE.UTF-8" is "de-DE". "en" when none is
// set, or for the "C" and "POSIX" locales. Any thread.
std::string preferredLanguage();

// Makes `language` the user's language ahead of the locale environment, as an application on a Mac takes the
// language list it stored for itself when it starts; none follows the environment again. Any thread.
void setApplicationLanguage(std::optional<std::string> language);

}  // namespace vell
