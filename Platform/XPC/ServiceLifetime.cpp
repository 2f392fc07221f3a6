#include "Platform/XPC/ServiceLifetime.h"

#include "Platform/XPC/LaunchReadiness.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace vell {

void endWithLaunchingApplication() {
    // Only the launcher hands a service its readiness pipe.
    if (!std::getenv(xpc::kLaunchReadinessVariable)) return;
    // The signal follows the thread that started us: the plumbing's own, which lasts as long as its process.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The launcher may have gone before the tie was made.
    if (::getppid() == 1) ::_exit(0);
}

}  // namespace vell
