#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vell::test {

struct CommandResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the built `defaults` tool ($VELL_BUILD_DIR/bin/defaults) as a child process in the test's environment.
// Its output goes through files in `scratch`.
CommandResult runDefaultsCommand(const std::filesystem::path& scratch, const std::vector<std::string>& arguments);

}  // namespace vell::test
