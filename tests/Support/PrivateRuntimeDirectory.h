#pragma once

#include "tests/Support/TemporaryFolder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vell::test {

// Points XDG_RUNTIME_DIR at a fresh directory for the life of this object. The services a test starts inherit
// it, so no test ever meets another test's services, nor the user's.
class PrivateRuntimeDirectory {
public:
    PrivateRuntimeDirectory();
    ~PrivateRuntimeDirectory();
    PrivateRuntimeDirectory(const PrivateRuntimeDirectory&) = delete;
    PrivateRuntimeDirectory& operator=(const PrivateRuntimeDirectory&) = delete;

    // The value of XDG_RUNTIME_DIR; the plumbing works in its "vell" subdirectory.
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    // Under /tmp rather than $TMPDIR, which may be too long a prefix for the socket paths made inside.
    TemporaryFolder folder_{"xpc-test", "/tmp"};
    std::optional<std::string> previous_;
};

}  // namespace vell::test
