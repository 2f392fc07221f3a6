#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vell::sim {

// A launchd job of the logged-in user: its label and the program it runs.
struct LaunchAgent {
    std::string label;
    std::optional<std::string> program;
    std::vector<std::string> programArguments;

    // "Program", else the first of "ProgramArguments"; empty without either.
    std::string programPath() const;
};

// The simulated Mac's launch-agent folder: a folder of this machine's temporary files, made on first use and
// removed with it, holding one property list per agent ("<label>.plist").
class LaunchAgentFolder {
public:
    LaunchAgentFolder() = default;
    ~LaunchAgentFolder();
    LaunchAgentFolder(const LaunchAgentFolder&) = delete;
    LaunchAgentFolder& operator=(const LaunchAgentFolder&) = delete;

    // None until the first agent is written.
    std::optional<std::filesystem::path> existingPath() const;
    // Writes the agent's property list, replacing one of the label.
    void write(const LaunchAgent& agent);

private:
    const std::filesystem::path& madePath();

    std::filesystem::path path_;
};

}  // namespace vell::sim
