/*
 * Resolves the user's base folders from environment variables, falling back to paths under the
 * home folder, which has the password database as its own fallback.
 */
#include "Platform/Files/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vell {

std::optional<std::filesystem::path> absoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (!value || *value != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path homeDirectory() {
    if (auto home = absoluteEnvironmentPath("HOME")) return *home;
    passwd entry{};
    passwd* user = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with a null `user` when no entry matches, so both are tested. `pw_dir`
    // points into `buffer`; the returned path copies it before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &user) == 0 && user && user->pw_dir) {
        return user->pw_dir;
    }
    return "/";
}

std::filesystem::path cachesDirectory() {
    return absoluteEnvironmentPath("XDG_CACHE_HOME").value_or(homeDirectory() / ".cache");
}

std::filesystem::path applicationSupportDirectory() {
    return absoluteEnvironmentPath("XDG_DATA_HOME").value_or(homeDirectory() / ".local" / "share");
}

}  // namespace vell
