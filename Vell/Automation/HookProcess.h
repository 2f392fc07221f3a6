#pragma once

#include "Platform/Process/Pipe.h"
#include "Platform/Process/Spawn.h"
#include "Vell/Automation/HookRunner.h"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// A program launched as a child at the head of a process group of its own, both of its outputs into one pipe.
// Whether it has ended is asked without ever blocking, from any thread; whoever launched it keeps asking until it
// is reaped, since nothing else reaps it.
class HookRunner::HookProcess {
public:
    // Throws std::system_error in the generic (POSIX) category carrying the failing call's code, with no process
    // left behind. The child reads /dev/null and holds no other descriptor of this process.
    static std::shared_ptr<HookProcess> launch(const std::filesystem::path& executablePath,
                                               const std::vector<std::string>& arguments,
                                               const ProcessEnvironment& environment, const Pipe& outputPipe);

    explicit HookProcess(pid_t processIdentifier) : processIdentifier_(processIdentifier) {}

    // Also the identifier of the child's process group.
    pid_t processIdentifier() const { return processIdentifier_; }

    // None while the child runs; once it is reaped, for good: 128 plus the signal that ended it, its exit code
    // otherwise, or -1 when waiting for it failed.
    std::optional<int> pollCompletedStatus();

private:
    const pid_t processIdentifier_;
    std::mutex lock_;
    std::optional<int> completedStatus_;
};

}  // namespace vell
