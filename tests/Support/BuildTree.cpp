/*
 * Derives paths from VELL_BUILD_DIR, which is read again on each call, so an unset or empty
 * variable throws from any of these functions.
 */
#include "tests/Support/BuildTree.h"

#include <cstdlib>
#include <stdexcept>

namespace vell::test {

std::filesystem::path buildTree() {
    const char* tree = std::getenv("VELL_BUILD_DIR");
    if (tree == nullptr || *tree == '\0') {
        throw std::runtime_error("VELL_BUILD_DIR is not set: run the tests through ctest, which points it at the build");
    }
    return tree;
}

std::filesystem::path fromBuildTree(const std::filesystem::path& relative) {
    // Folds "." and ".." by text alone, without following links.
    return (buildTree() / relative).lexically_normal();
}

std::filesystem::path builtApplication() { return buildTree() / "Vell.app"; }

std::filesystem::path builtTool(const std::string& name) { return buildTree() / "bin" / name; }

}  // namespace vell::test
