/*
 * Redirects XDG_RUNTIME_DIR on construction and undoes it on destruction, unsetting the variable
 * if it had no value before.
 */
#include "tests/Support/PrivateRuntimeDirectory.h"

#include <cstdlib>

namespace vell::test {

PrivateRuntimeDirectory::PrivateRuntimeDirectory() {
    // Copied at once, as setenv may invalidate getenv's pointer.
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) previous_ = previous;
    ::setenv("XDG_RUNTIME_DIR", path().c_str(), 1);
}

PrivateRuntimeDirectory::~PrivateRuntimeDirectory() {
    if (previous_) {
        ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

}  // namespace vell::test
