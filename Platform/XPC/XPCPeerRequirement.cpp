/*
 * Judges the process at the other end of a socket and answers with the reason for refusing it, or
 * with nothing when it passes. The factories fix the required team, and a modified copy can add
 * the loaded-code check. The checks run in order, from this process's own team and bundle to the
 * peer's user, executable and signature, then its memory map; the first that fails gives the
 * answer.
 */
#include "Platform/XPC/XPCPeerRequirement.h"

#include "Platform/Security/CodeLocation.h"
#include "Platform/Security/ExecutableTeamIdentifier.h"
#include "Platform/Security/LoadedCode.h"
#include "Platform/Security/ProcessExecutable.h"
#include "Platform/Security/TeamIdentifier.h"
#include "Platform/XPC/PeerProcess.h"

#include <unistd.h>

namespace vell {

XPCPeerRequirement XPCPeerRequirement::isFromSameTeam() { return XPCPeerRequirement(vell::teamIdentifier()); }

XPCPeerRequirement XPCPeerRequirement::sameTeamAs(std::optional<std::string> teamIdentifier) {
    return XPCPeerRequirement(std::move(teamIdentifier));
}

XPCPeerRequirement XPCPeerRequirement::runningOnlySystemAndBundleCode() const {
    // The change is made on a copy, so the requirement this is called on keeps its own setting.
    XPCPeerRequirement requirement = *this;
    requirement.checksLoadedCode_ = true;
    return requirement;
}

std::optional<std::string> XPCPeerRequirement::refusal(int connectedSocket) const {
    return refusal(xpc::peerProcess(connectedSocket));
}

std::optional<std::string> XPCPeerRequirement::refusal(const std::optional<xpc::PeerProcess>& peer) const {
    // Tested first, because two absent teams compare equal: the signature comparison below must
    // never run without a required team.
    if (!teamIdentifier_) return "this build has no team identifier";
    const auto& ownBundle = ownApplicationBundle();
    if (!ownBundle) return "this process runs from outside an application bundle";

    if (!peer) return "the kernel does not say who the peer is";
    // The ids must be equal, with no exception for root: a process of user 1000 refuses a peer of
    // user 0.
    if (peer->uid != ::geteuid()) return "process " + std::to_string(peer->pid) + " runs as another user";
    const auto executable = openProcessExecutable(peer->pid);
    // Only now that the file is open does the peer's holding its pid prove the file is its own.
    if (!executable || !peer->holdsItsPid()) {
        return "the executable of process " + std::to_string(peer->pid) + " cannot be identified";
    }
    if (enclosingApplicationBundle(executable->path) != *ownBundle) {
        return "process " + std::to_string(peer->pid) + " runs from outside this application bundle";
    }
    // Reads the team from the file already open, so replacing the file at its path meanwhile does
    // not change what is judged.
    if (teamIdentifierOfExecutable(executable->file.get()) != teamIdentifier_) {
        return "process " + std::to_string(peer->pid) + " is not signed by this team";
    }
    if (checksLoadedCode_) return loadedCodeRefusal(*peer, *ownBundle);
    return std::nullopt;
}

// The map is read through the pid; the peer's holding its pid afterwards proves the map was its own.
std::optional<std::string> XPCPeerRequirement::loadedCodeRefusal(const xpc::PeerProcess& peer,
                                                                  const std::filesystem::path& bundle) {
    const auto memoryMap = readProcessMemoryMap(peer.pid);
    if (!memoryMap || !peer.holdsItsPid()) {
        return "the code process " + std::to_string(peer.pid) + " loaded cannot be read";
    }
    // A returned path names the offending code and becomes part of the reason.
    if (const auto file = codeFromOutside(*memoryMap, bundle)) {
        return "process " + std::to_string(peer.pid) + " runs code from outside the system and this bundle: " + *file;
    }
    return std::nullopt;
}

}  // namespace vell
