#pragma once

#include <filesystem>
#include <string>

namespace vell::test {

// The build tree the tests run from, which ctest names in VELL_BUILD_DIR. Throws, failing the test with a message
// that says so, when the variable is missing: the test was started some other way.
std::filesystem::path buildTree();

// The file or folder at `relative`, a path relative to the build tree such as vell_test_path_definition gives.
std::filesystem::path fromBuildTree(const std::filesystem::path& relative);

// The application bundle the build made.
std::filesystem::path builtApplication();

// A command-line tool the build made.
std::filesystem::path builtTool(const std::string& name);

}  // namespace vell::test
