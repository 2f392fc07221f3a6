#pragma once

namespace vell::xpc {

// How a launched service tells its launcher that it listens: the launcher hands it the write end of a pipe as
// this descriptor and names the descriptor in this environment variable; the service writes one byte once it
// listens, or just closes the pipe when it cannot.
inline constexpr int kLaunchReadinessFd = 3;
inline constexpr const char* kLaunchReadinessVariable = "VELL_XPC_READINESS_FD";

// Tells the launcher that started this process, if one did, whether the service listens; a service that listens
// ends when its launcher's process does. Only the first call does anything; it also removes the variable so that
// the service's own children never write into a descriptor that is not the pipe.
void reportLaunchReadiness(bool listening);

}  // namespace vell::xpc
