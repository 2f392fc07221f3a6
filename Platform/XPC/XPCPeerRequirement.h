#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vell {

namespace xpc {
struct PeerProcess;
}

// Which peers a session or listener talks to: a process of this user, running an executable that lies inside
// this process's application bundle and carries the required team identifier in its own file; for a service's
// clients, also running no code from outside the system's library folders and the bundle (LoadedCode.h), so that
// a genuine executable another hand put code into is no client. Every check fails closed: a peer that cannot be
// identified is refused.
class XPCPeerRequirement {
public:
    // Peers of this process's own team (teamIdentifier()). In a build without one nobody meets it: a session
    // refuses to activate with it and a listener turns every peer away.
    static XPCPeerRequirement isFromSameTeam();

    // Peers of the given team; absent stands for a build without a team identifier, which nobody meets.
    static XPCPeerRequirement sameTeamAs(std::optional<std::string> teamIdentifier);

    // This requirement, and the peer runs no code from outside the system's library folders and this process's
    // application bundle, as read from its memory map when it is checked: what a service asks of its clients.
    XPCPeerRequirement runningOnlySystemAndBundleCode() const;

    const std::optional<std::string>& teamIdentifier() const { return teamIdentifier_; }

    // Checks the process on the other end of a connected Unix socket: absent when it meets the requirement,
    // otherwise why it does not.
    std::optional<std::string> refusal(int connectedSocket) const;
    // The same check of a peer already read off its socket (absent when the kernel did not say who it is).
    std::optional<std::string> refusal(const std::optional<xpc::PeerProcess>& peer) const;

private:
    explicit XPCPeerRequirement(std::optional<std::string> teamIdentifier)
        : teamIdentifier_(std::move(teamIdentifier)) {}
    static std::optional<std::string> loadedCodeRefusal(const xpc::PeerProcess& peer,
                                                        const std::filesystem::path& bundle);

    std::optional<std::string> teamIdentifier_;
    bool checksLoadedCode_ = false;
};

}  // namespace vell
