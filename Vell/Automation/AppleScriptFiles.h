#pragma once

#include <filesystem>

namespace vell {

// Hooks and trigger scripts written in AppleScript are not run themselves but handed to the AppleScript runner,
// with the file's path as its one argument.

// Whether the file's extension, in any case, is "scpt", "applescript" or "scptd".
bool isAppleScriptFile(const std::filesystem::path& file);

// The AppleScript runner the application names in its Info.plist; empty when the entry is missing.
std::filesystem::path appleScriptRunnerPath();

}  // namespace vell
