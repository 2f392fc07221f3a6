/*
 * Works out the path of the simulator's socket, prepares its directory and turns the path into a
 * socket address.
 */
#include "Simulator/Link/SocketPath.h"

#include "Platform/Files/LastError.h"
#include "Platform/Files/RuntimeFolder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vell::sim {

namespace {

constexpr const char* kSocketName = "vell-sim.sock";

}  // namespace

std::filesystem::path simulatorSocketPath() {
    // A variable set to nothing counts as unset.
    if (const char* path = std::getenv("VELL_SIM_SOCKET"); path && *path) return path;
    return userRuntimeDirectory() / kSocketName;
}

void prepareSocketDirectory(const std::filesystem::path& socket) {
    // A bare file name has an empty parent, which stands for the current directory.
    const std::filesystem::path directory = socket.parent_path().empty() ? "." : socket.parent_path();
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        throwLastError("cannot make " + directory.string());
    }
    if (directory != userRuntimeDirectory()) return;
    struct stat status {};
    if (stat(directory.c_str(), &status) != 0) {
        throwLastError("cannot examine " + directory.string());
    }
    // mkdir leaves an existing directory as it was, so owner and mode are checked here. Mode 0750
    // gives 0050 under the mask and is refused.
    if (status.st_uid != getuid() || (status.st_mode & 0077) != 0) {
        throw std::runtime_error(directory.string() + " must belong to this user with mode 0700");
    }
}

std::optional<sockaddr_un> socketAddress(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, so one exactly as long as sun_path is
    // refused.
    if (socket.native().size() >= sizeof address.sun_path) return std::nullopt;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    return address;
}

}  // namespace vell::sim
