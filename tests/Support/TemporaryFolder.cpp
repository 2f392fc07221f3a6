/*
 * Makes a uniquely named folder with mkdtemp and deletes it with its contents in the destructor.
 */
#include "tests/Support/TemporaryFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace vell::test {

namespace fs = std::filesystem;

namespace {

fs::path makeFolder(const std::string& purpose, const fs::path& parent) {
    // mkdtemp overwrites the six X's in place, so it needs a writable string.
    std::string pattern = (parent / ("vell-" + purpose + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    return fs::canonical(pattern);
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string& purpose, const fs::path& parent)
    : path_(makeFolder(purpose, parent)) {}

TemporaryFolder::~TemporaryFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace vell::test
