#include "Platform/XPC/LaunchReadiness.h"

#include "Platform/Files/OwnedFd.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vell::xpc {

namespace {

// The readiness pipe this process was handed, if any: only a pipe, never one of the standard streams.
OwnedFd takeReadinessPipe() {
    const char* value = std::getenv(kLaunchReadinessVariable);
    if (!value) return OwnedFd();
    int fd = -1;
    const auto end = value + std::strlen(value);
    const auto parsed = std::from_chars(value, end, fd);
    ::unsetenv(kLaunchReadinessVariable);
    struct stat status {};
    if (parsed.ec != std::errc() || parsed.ptr != end || fd <= STDERR_FILENO || ::fstat(fd, &status) != 0 ||
        !S_ISFIFO(status.st_mode)) {
        return OwnedFd();
    }
    return OwnedFd(fd);
}

}  // namespace

void reportLaunchReadiness(bool listening) {
    static std::once_flag once;
    std::call_once(once, [listening] {
        const auto pipe = takeReadinessPipe();
        if (!pipe || !listening) return;
        // The system ends an application's services with it: by SIGTERM, which ends a service at once and lets it
        // remove its endpoint's files as it goes (endpointFiles::removeOnEndingSignals). Asked for before the word
        // goes out: a launcher gone already has closed the pipe, and the write ends this process.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const char ready = 1;
        [[maybe_unused]] const auto written = ::write(pipe.get(), &ready, 1);
    });
}

}  // namespace vell::xpc
