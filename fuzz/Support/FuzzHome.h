#pragma once

#include <filesystem>

namespace vell::fuzz {

// A home of the fuzzer's own, on a memory file system where there is one, so that settings written for each input
// cost no disk flushes: HOME and the XDG folders point into it from the first call on. Answers the Preferences
// folder.
const std::filesystem::path& fuzzPreferences();

// Removes every settings file, so that each input starts from the same state.
void clearPreferences();

}  // namespace vell::fuzz
