/*
 * Builds an error's text from the fixed phrase for its code and an optional detail, and keeps the
 * code for callers to test.
 */
#include "Platform/XPC/XPCError.h"

namespace vell {

namespace {

// An empty detail adds no colon: noReply alone reads "No reply", while timedOut with "no answer
// within 500 ms" reads "Request timed out: no answer within 500 ms".
std::string composeText(XPCError::Code code, const std::string& detail) {
    std::string text(XPCError::describe(code));
    if (!detail.empty()) text += ": " + detail;
    return text;
}

}  // namespace

XPCError::XPCError(Code code, const std::string& detail) : std::runtime_error(composeText(code, detail)), code_(code) {}

std::string_view XPCError::describe(Code code) {
    // Without a default case, compilers can warn when a new code has no text. The views point to
    // string literals, so they stay valid for the whole run.
    switch (code) {
        case Code::invalidServiceName:
            return "Invalid service name";
        case Code::noPeerRequirement:
            return "No peer requirement";
        case Code::noTeamIdentifier:
            return "This build has no team identifier";
        case Code::inactive:
            return "Session is not active";
        case Code::unsafeRuntimeDirectory:
            return "Unsafe runtime directory";
        case Code::serviceNotFound:
            return "Service not found";
        case Code::launchFailed:
            return "Service could not be launched";
        case Code::endpointUnavailable:
            return "Service endpoint unavailable";
        case Code::serviceAlreadyRunning:
            return "Service is already running";
        case Code::peerRejected:
            return "Peer rejected";
        case Code::interrupted:
            return "Connection interrupted";
        case Code::cancelled:
            return "Session cancelled";
        case Code::noReply:
            return "No reply";
        case Code::timedOut:
            return "Request timed out";
        case Code::invalidMessage:
            return "Invalid message";
    }
    // Reached only by a value that is none of the enumerators.
    return "Unknown error";
}

}  // namespace vell
