#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// What one launch agent's property list tells: the job's label and the program it runs.
struct LaunchAgentJob {
    std::string label;
    std::string programPath;

    bool operator==(const LaunchAgentJob&) const = default;
};

// Reads a launch agent's property list (binary or XML). The label is the text "Label"; the program is "Program"
// when it is text, else the first element of "ProgramArguments" when that is a non-empty list of texts. None for
// bytes that are no property list, a top level that is no dictionary, or a missing label or program.
std::optional<LaunchAgentJob> launchAgentJobFromPropertyList(std::string_view bytes);

// The path with its symbolic links resolved and made standard, so that a link and its target compare equal; the
// path as it is standardised when it cannot be resolved.
std::string normalizedExecutablePath(const std::filesystem::path& path);

// From each normalised program path to the label of the launch agent that runs it, read from the property lists
// (entries ending in ".plist", not hidden) directly inside the directories. Of two labels for one path, the one
// sorting first stays. A directory or file that cannot be read, or a property list without a usable label and
// program, adds nothing.
std::map<std::string, std::string> buildLaunchdLabelMap(const std::vector<std::filesystem::path>& directories);

}  // namespace vell
