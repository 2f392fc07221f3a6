/*
 * Starts a hook's program as a child and turns non-blocking waits for it into one lasting status.
 */
#include "Vell/Automation/HookProcess.h"

#include <sys/wait.h>

#include <cerrno>

namespace vell {

std::shared_ptr<HookRunner::HookProcess> HookRunner::HookProcess::launch(const std::filesystem::path& executablePath,
                                                                         const std::vector<std::string>& arguments,
                                                                         const ProcessEnvironment& environment,
                                                                         const Pipe& outputPipe) {
    const int output = outputPipe.writeEnd.get();
    return std::make_shared<HookProcess>(
        spawnChild({executablePath, arguments, environment, output, output, ChildGrouping::newProcessGroup}));
}

std::optional<int> HookRunner::HookProcess::pollCompletedStatus() {
    std::lock_guard lock(lock_);
    // Once the child is reaped the system may reuse its identifier, so a kept status must answer
    // before waitpid is asked again. The lock makes the check and the reaping one step.
    if (completedStatus_) return completedStatus_;
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(processIdentifier_, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0) return std::nullopt;
    if (reaped < 0) {
        completedStatus_ = -1;
    } else {
        // A child ended by signal 9 gives 128 + 9 = 137; an exit code of 3 stays 3.
        completedStatus_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    return completedStatus_;
}

}  // namespace vell
