/*
 * Picks the first available name for an application, ending with its process identifier.
 */
#include "Pellis/ApplicationName.h"

namespace vell::Pellis {

std::string applicationName(const RunningApplication& application, std::string_view fallbackPrefix) {
    // A bundle identifier that is present wins even if empty, unlike the localized name.
    if (application.bundleIdentifier) return *application.bundleIdentifier;
    if (!application.localizedName.empty()) return application.localizedName;
    return std::string(fallbackPrefix) + std::to_string(application.processIdentifier);
}

}  // namespace vell::Pellis
