/*
 * Spawns an executable as a service process and returns its pid, a pidfd and the read end of a
 * readiness pipe. File actions place the pipe's write end on a fixed descriptor in the child, the
 * attributes give the child its own session and default signals, and its environment names that
 * descriptor. If the pipe, the duplicate, the spawn or the pidfd cannot be had, the caller gets
 * launchFailed.
 */
#include "Platform/XPC/ServiceProcess.h"

#include "Platform/XPC/LaunchReadiness.h"
#include "Platform/XPC/XPCError.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace vell::xpc {

namespace {

// Takes the error number as an argument because posix_spawn returns its error instead of setting
// errno.
[[noreturn]] void fail(const std::filesystem::path& executable, int error) {
    throw XPCError(XPCError::Code::launchFailed, executable.string() + ": " + std::strerror(error));
}

// Owns the action list for one spawn. Copying is ruled out because two copies would destroy the
// same list twice.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// Detached from our terminal's signals and with every handler and mask back at its default, as a fresh process.
void describeProcess(SpawnAttributes& attributes) {
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(attributes.get(), &all);
    posix_spawnattr_setsigmask(attributes.get(), &none);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// Leaves out a readiness entry this process inherited itself, so the child finds exactly one,
// holding the descriptor set up for it.
std::vector<std::string> serviceEnvironment() {
    const std::string prefix = std::string(kLaunchReadinessVariable) + "=";
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        if (!std::string_view(*entry).starts_with(prefix)) variables.emplace_back(*entry);
    }
    variables.push_back(prefix + std::to_string(kLaunchReadinessFd));
    return variables;
}

// The pointers lead into the strings' own buffers, so `texts` must stay alive and unchanged until
// the spawn has returned. The closing null marks the end of the array for exec.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

StartedService startServiceProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) fail(executable, errno);
    OwnedFd readEnd(ends[0]);
    OwnedFd writeEnd(ends[1]);
    // Moved to the fixed descriptor in the child; it must not already be that one, or it would stay close-on-exec.
    const OwnedFd handedOver(::fcntl(writeEnd.get(), F_DUPFD_CLOEXEC, kLaunchReadinessFd + 1));
    if (!handedOver) fail(executable, errno);

    SpawnActions actions;
    // dup2 clears close-on-exec on the copy, so this one descriptor of the pipe survives the exec
    // while the others close.
    posix_spawn_file_actions_adddup2(actions.get(), handedOver.get(), kLaunchReadinessFd);
    SpawnAttributes attributes;
    describeProcess(attributes);

    std::vector<std::string> argumentTexts{executable.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    auto environmentTexts = serviceEnvironment();
    const auto argv = pointersTo(argumentTexts);
    const auto envp = pointersTo(environmentTexts);

    pid_t pid = 0;
    if (const int error =
            posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(), argv.data(), envp.data())) {
        fail(executable, error);
    }
    // The pid still names this child even if it has already ended, as long as nobody has reaped
    // it.
    OwnedFd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!process) {
        // Without a pidfd nobody could ever reap it; better no service than a zombie.
        const int error = errno;
        ::kill(pid, SIGKILL);
        fail(executable, error);
    }
    // Both write ends held here close on return. That leaves the write side to the child, so the
    // read end can report end of file once the child is gone.
    return {pid, std::move(process), std::move(readEnd)};
}

}  // namespace vell::xpc
