#pragma once

#include "Platform/Files/UserFolders.h"
#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/TemporaryFolder.h"

#include <filesystem>

namespace vell::test {

// Points XDG_RUNTIME_DIR at a fresh directory for the life of this object, made inside the runtime folder the
// process started with (in /tmp without one), beside every other one the process makes. The services a test
// starts inherit it, so no test ever meets another test's services, nor the user's.
class PrivateRuntimeDirectory {
public:
    // The value of XDG_RUNTIME_DIR; the plumbing works in its "vell" subdirectory.
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    // Never inside another one, nor under $TMPDIR: either may be too long a prefix for the socket paths made inside.
    static const std::filesystem::path& startingRuntimeFolder() {
        static const std::filesystem::path folder = absoluteEnvironmentPath("XDG_RUNTIME_DIR").value_or("/tmp");
        return folder;
    }

    TemporaryFolder folder_{"xpc-test", startingRuntimeFolder()};
    ScopedEnvironmentVariable variable_{"XDG_RUNTIME_DIR", folder_.path().string()};
};

}  // namespace vell::test
