#pragma once

#include "Platform/Files/OwnedFd.h"

#include <filesystem>

namespace vell::xpc {

struct ConnectAttempt {
    OwnedFd socket;  // connected, when the attempt succeeded
    int error = 0;   // the errno otherwise: ENOENT or ECONNREFUSED when nothing listens there
};

// A non-blocking, close-on-exec stream socket connected to the socket file at `path`.
ConnectAttempt connectUnixSocket(const std::filesystem::path& path);

// A non-blocking, close-on-exec stream socket listening at `path`, which must not exist yet. Throws
// XPCError(endpointUnavailable).
OwnedFd listenOnUnixSocket(const std::filesystem::path& path);

}  // namespace vell::xpc
