#pragma once

#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/TemporaryFolder.h"

#include <filesystem>

namespace vell::test {

// Points XDG_RUNTIME_DIR at a fresh directory for the life of this object. The services a test starts inherit
// it, so no test ever meets another test's services, nor the user's.
class PrivateRuntimeDirectory {
public:
    // The value of XDG_RUNTIME_DIR; the plumbing works in its "vell" subdirectory.
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    // Under /tmp rather than $TMPDIR, which may be too long a prefix for the socket paths made inside.
    TemporaryFolder folder_{"xpc-test", "/tmp"};
    ScopedEnvironmentVariable variable_{"XDG_RUNTIME_DIR", folder_.path().string()};
};

}  // namespace vell::test
