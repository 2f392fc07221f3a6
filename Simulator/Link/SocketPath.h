#pragma once

#include <sys/un.h>

#include <filesystem>
#include <optional>

namespace vell::sim {

// Where vell-sim listens: $VELL_SIM_SOCKET when set, else vell-sim.sock in the user's runtime directory
// ($XDG_RUNTIME_DIR, or /tmp/vell-<uid> when that is unset or relative: userRuntimeDirectory).
std::filesystem::path simulatorSocketPath();

// Makes the socket's directory (mode 0700) when it is missing. The user's runtime directory must belong to the
// user and be closed to others; a directory named through $VELL_SIM_SOCKET is the caller's choice. Throws
// std::system_error, or std::runtime_error for a runtime directory others could enter.
void prepareSocketDirectory(const std::filesystem::path& socket);

// The address of the Unix-domain socket at the path; none when the path is too long for one.
std::optional<sockaddr_un> socketAddress(const std::filesystem::path& socket);

}  // namespace vell::sim
