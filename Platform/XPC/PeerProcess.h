#pragma once

#include "Platform/Files/OwnedFd.h"

#include <sys/types.h>

#include <optional>

namespace vell::xpc {

// The process on the other end of a connected Unix socket, as the kernel recorded it when the connection was
// made (for a client's socket: the process that listens).
struct PeerProcess {
    uid_t uid;
    pid_t pid;
    OwnedFd pidfd;  // refers to that very process, even after its pid is reused

    // Until it has been reaped its pid cannot name another process, so what /proc says about that pid is about
    // this peer.
    bool holdsItsPid() const;

    // Ending, but not yet done releasing what it held (its files, its locks): its memory is gone while it has not
    // finished exiting.
    bool isExiting() const;
};

// Absent when the kernel does not say who the peer is.
std::optional<PeerProcess> peerProcess(int socket);

}  // namespace vell::xpc
