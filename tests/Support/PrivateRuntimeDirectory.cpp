#include "tests/Support/PrivateRuntimeDirectory.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vell::test {

PrivateRuntimeDirectory::PrivateRuntimeDirectory() {
    std::string pattern = "/tmp/vell-xpc-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a runtime directory");
    path_ = pattern;
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) previous_ = previous;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateRuntimeDirectory::~PrivateRuntimeDirectory() {
    if (previous_) {
        ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace vell::test
