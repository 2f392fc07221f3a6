#pragma once

#include "Platform/Files/OwnedFd.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vell::xpc {

// A service process just started.
struct StartedService {
    pid_t pid = 0;
    OwnedFd process;    // a pidfd: readable once the process has ended, valid until it is reaped
    OwnedFd readiness;  // the read end of its readiness pipe: a byte once it listens, end of file if it never will
};

// Starts `executable` with `arguments` the way the system starts a service: in a session of its own, with
// default signal handling, this process's environment and the readiness pipe (LaunchReadiness.h). Throws
// XPCError(launchFailed).
StartedService startServiceProcess(const std::filesystem::path& executable,
                                   const std::vector<std::string>& arguments = {});

}  // namespace vell::xpc
