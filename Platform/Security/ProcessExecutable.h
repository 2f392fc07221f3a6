#pragma once

#include "Platform/Files/OwnedFd.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace vell {

// The executable file a running process was started from, opened through /proc: the very file the process runs,
// whatever has happened to its path since.
struct ProcessExecutable {
    std::filesystem::path path;  // where that same file lives now
    OwnedFd file;
};

// Absent when the process is gone or not ours to inspect, or when its path no longer leads to the file it runs
// (deleted, or replaced by another file since it started).
std::optional<ProcessExecutable> openProcessExecutable(pid_t pid);

}  // namespace vell
