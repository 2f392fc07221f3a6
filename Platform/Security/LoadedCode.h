#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// What a running process loaded as code: the files it maps with execute permission, as the kernel lists them in
// /proc/<pid>/maps. Only the system's library folders (/lib, /usr/lib and their 32- and 64-bit siblings), which only
// the administrator writes, and the process's own application bundle hold code that is part of the system; a file
// from anywhere else was put into the process by another hand (a preloaded library, a plug-in from a path it was
// given), whatever executable it runs.

// The map of the process, read whole; absent when it cannot be read (the process is gone or not ours to inspect)
// or is larger than any real process's.
std::optional<std::string> readProcessMemoryMap(pid_t pid);

// The first file `memoryMap` (the text of a /proc/<pid>/maps) maps with execute permission from outside the
// system's library folders and `bundle`; none when there is no such file. Memory that maps no file (the stack, a
// compiled regular expression, the kernel's vDSO) is no file put in.
std::optional<std::string> codeFromOutside(std::string_view memoryMap, const std::filesystem::path& bundle);

}  // namespace vell
