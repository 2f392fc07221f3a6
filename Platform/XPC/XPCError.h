#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vell {

// Why a session, a listener or one request of the service plumbing failed.
class XPCError : public std::runtime_error {
public:
    enum class Code {
        invalidServiceName,      // not a reverse-DNS name usable as a service name
        noPeerRequirement,       // a session activated without saying which peers it accepts
        noTeamIdentifier,        // the requirement needs a team identifier this build does not have
        inactive,                // a session used before activation
        unsafeRuntimeDirectory,  // the per-user socket directory failed its owner or mode check
        serviceNotFound,         // no service of that name in the application bundle
        launchFailed,            // the service could not be started, or did not listen in time
        endpointUnavailable,     // the service's socket or lock could not be reached or set up
        serviceAlreadyRunning,   // another process serves that name
        peerRejected,            // the peer does not meet the requirement
        interrupted,             // the peer went away, crashed or broke the protocol
        cancelled,               // the session was cancelled
        noReply,                 // the peer chose not to answer
        timedOut,                // no answer within the session's bound
        invalidMessage,          // not a keyed container, or too large to send
    };

    explicit XPCError(Code code, const std::string& detail = {});

    Code code() const noexcept { return code_; }

    // The fixed text of a code; what() adds the detail after a colon.
    static std::string_view describe(Code code);

private:
    Code code_;
};

}  // namespace vell
