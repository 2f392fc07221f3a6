#pragma once

#include <filesystem>
#include <optional>

namespace vell {

// The value of the environment variable `name` when it is an absolute path. The XDG rules ignore a relative
// base folder as if it were unset, and so does everything here that reads one.
std::optional<std::filesystem::path> absoluteEnvironmentPath(const char* name);

// The user's home folder: $HOME when it is absolute, else the user's entry in the password database, else "/".
std::filesystem::path homeDirectory();

// The user's caches folder: $XDG_CACHE_HOME, else ~/.cache. Read from the environment on every call.
std::filesystem::path cachesDirectory();
// The user's application-support folder, where applications keep their own data: $XDG_DATA_HOME, else
// ~/.local/share. Always absolute; read from the environment on every call.
std::filesystem::path applicationSupportDirectory();

}  // namespace vell
