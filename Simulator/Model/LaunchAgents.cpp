/*
 * Keeps launchd jobs as binary property lists in a temporary folder that lives as long as its
 * object. An empty `path_` means that no folder exists yet: madePath() fills it once, and
 * existingPath() and the destructor go by it.
 */
#include "Simulator/Model/LaunchAgents.h"

#include "Platform/Defaults/PlistCoding.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vell::sim {

namespace fs = std::filesystem;

std::string LaunchAgent::programPath() const {
    if (program) return *program;
    return programArguments.empty() ? std::string() : programArguments.front();
}

LaunchAgentFolder::~LaunchAgentFolder() {
    if (path_.empty()) return;
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::optional<fs::path> LaunchAgentFolder::existingPath() const {
    if (path_.empty()) return std::nullopt;
    return path_;
}

const fs::path& LaunchAgentFolder::madePath() {
    if (!path_.empty()) return path_;
    // mkdtemp overwrites the X's in this buffer, so afterwards `pattern` holds the created
    // folder's path.
    std::string pattern = (fs::temp_directory_path() / "vell-sim-launch-agents-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
    return path_;
}

void LaunchAgentFolder::write(const LaunchAgent& agent) {
    // The label becomes a file name. It is checked before madePath() runs, so a refused label
    // leaves no folder behind.
    if (agent.label.empty() || agent.label.find('/') != std::string::npos || agent.label.starts_with('.')) {
        throw std::invalid_argument("a launch agent's label names no file: " + agent.label);
    }
    PlistDictionary job{{"Label", agent.label}};
    if (agent.program) job.emplace("Program", *agent.program);
    if (!agent.programArguments.empty()) {
        job.emplace("ProgramArguments", PlistArray(agent.programArguments.begin(), agent.programArguments.end()));
    }
    std::ofstream file(madePath() / (agent.label + ".plist"), std::ios::binary | std::ios::trunc);
    file << encodeBinaryPlist(job);
    if (!file) throw std::runtime_error("writing the launch agent " + agent.label + " failed");
}

}  // namespace vell::sim
