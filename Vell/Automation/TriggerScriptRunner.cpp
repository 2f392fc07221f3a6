/*
 * Runs a trigger script in a child process and gives its exit status, its output and which
 * expected outputs it matched. The child is launched with a pipe that a readability handler
 * empties into an accumulator, and its exit is raced against the time-out. When the clock wins, or
 * the run is cancelled with the child still there, the child's process group is signalled with
 * growing force. The child is reaped in either case, and only then does reading stop and the rest
 * of the pipe get drained.
 */
#include "Vell/Automation/TriggerScriptRunner.h"

#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/Race.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Automation/ReadabilityHandler.h"
#include "Vell/Diagnostics/UnicodeText.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <limits>

namespace vell {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr Duration kExitPollInterval = 100ms;
constexpr Duration kTerminateToInterrupt = 500ms;
constexpr Duration kInterruptToKill = 100ms;
constexpr Duration kGroupRetestInterval = 25ms;
// Forty pauses of 25 ms make one second; the group is tested after each but the last.
constexpr int kGroupRetestBudget = 40;
constexpr Duration kReapPollInterval = 25ms;
constexpr std::size_t kDrainReadSize = 16'384;
// 64 reads of 16,384 bytes take at most 1 MiB, so a process that keeps writing cannot hold the
// drain forever.
constexpr int kDrainReadLimit = 64;

const DiagLog& scriptLog() {
    static const DiagLog log("TriggerScriptRunner");
    return log;
}

// The time-out as a duration: as given, but for what no duration can hold (no number, below zero, beyond
// centuries).
Duration durationOfTimeout(double timeout) {
    constexpr double kLongest = 1e9;
    // Written as a negation so that NaN, for which every comparison is false, also gives zero.
    if (!(timeout > 0)) return Duration::zero();
    return seconds(std::min(timeout, kLongest));
}

// A wait of its full length, even in a task that is cancelled: the teardown and the reaping go on at their pace.
Task<void> pauseFor(Duration duration) {
    const TaskHandle<void> pausing = startTask(GlobalQueue::userInitiated(), sleepUnlessCancelled(duration));
    co_await pausing.value();
}

// False means that the clock did not win. It is also the answer after a cancellation, which is
// looked for after each sleep; otherwise the loser of the race would go on polling until the child
// exits.
Task<bool> watchForExit(std::shared_ptr<HookRunner::HookProcess> process) {
    const TaskContext* const context = co_await currentTaskContext();
    while (!process->pollCompletedStatus()) {
        Task<void> waiting = sleepUnlessCancelled(kExitPollInterval);
        co_await std::move(waiting);
        if (context->isCancelled()) co_return false;
    }
    co_return false;
}

Task<bool> timeOutAfter(Duration timeout) {
    Task<void> waiting = sleepUnlessCancelled(timeout);
    co_await std::move(waiting);
    co_return true;
}

Task<bool> raceExitAndClock(std::shared_ptr<HookRunner::HookProcess> process, Duration timeout) {
    auto contest = race(watchForExit(std::move(process)), timeOutAfter(timeout));
    co_return co_await std::move(contest);
}

// Signal 0 is not delivered and only tests whether the group can be signalled; the negative number
// names a group instead of a process.
bool groupExists(pid_t group) { return ::kill(-group, 0) == 0; }

void logForceKilled(const std::string& path) {
    scriptLog().warning("Force-killed trigger script process group after timeout: " + path);
}

// Signals the child's group politely, then by force, and tells whether it went. The time-out's line is left out
// when the run was cancelled instead.
Task<void> tearDownGroup(std::shared_ptr<HookRunner::HookProcess> process, const std::string& path,
                         std::optional<double> timeout) {
    // The child's process number is used as the group number, which requires that the child leads
    // a group of its own.
    const pid_t group = process->processIdentifier();
    ::kill(-group, SIGTERM);
    if (timeout) scriptLog().warning("Trigger script timed out after " + doubleDescription(*timeout) + "s: " + path);
    Task<void> terminating = pauseFor(kTerminateToInterrupt);
    co_await std::move(terminating);
    ::kill(-group, SIGINT);
    Task<void> interrupting = pauseFor(kInterruptToKill);
    co_await std::move(interrupting);
    ::kill(-group, SIGKILL);
    // An exited child that has not been waited for still belongs to its group, so it is polled
    // before each test.
    process->pollCompletedStatus();
    if (!groupExists(group)) {
        logForceKilled(path);
        co_return;
    }
    for (int wait = 1; wait <= kGroupRetestBudget; ++wait) {
        Task<void> retesting = pauseFor(kGroupRetestInterval);
        co_await std::move(retesting);
        if (wait == kGroupRetestBudget) break;
        process->pollCompletedStatus();
        if (!groupExists(group)) {
            logForceKilled(path);
            co_return;
        }
    }
    scriptLog().error("Trigger script process group still alive after force-kill and drain budget: " + path);
}

// Waits without limit. A status already seen by the watch or the teardown must be given again by
// pollCompletedStatus, or this would never end.
Task<int> reap(std::shared_ptr<HookRunner::HookProcess> process) {
    for (;;) {
        if (const std::optional<int> status = process->pollCompletedStatus()) co_return *status;
        Task<void> waiting = pauseFor(kReapPollInterval);
        co_await std::move(waiting);
    }
}

}  // namespace

TriggerScriptRunner::TriggerScriptRunner(fs::path osascriptPath) : osascriptPath_(std::move(osascriptPath)) {}

Task<bool> TriggerScriptRunner::waitForExitOrTimeout(std::shared_ptr<HookRunner::HookProcess> process, double timeout) {
    // The race runs in a task of its own, so the caller's cancellation reaches it only through the
    // handler set here.
    TaskHandle<bool> waiting =
        startTask(GlobalQueue::userInitiated(), raceExitAndClock(std::move(process), durationOfTimeout(timeout)));
    auto awaited = withTaskCancellationHandler(resultOf(waiting), [&waiting] { waiting.cancel(); });
    co_return co_await std::move(awaited);
}

void TriggerScriptRunner::drainRemainingOutput(int fd, ScriptOutputAccumulator& accumulator) {
    const int flags = ::fcntl(fd, F_GETFL);
    // Without O_NONBLOCK a read of an empty pipe would wait as long as some process in the child's
    // tree keeps the writing end open, so nothing is read when the flag cannot be set.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return;
    std::array<char, kDrainReadSize> buffer;
    for (int attempt = 0; attempt < kDrainReadLimit; ++attempt) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count > 0) {
            accumulator.append(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            continue;
        }
        // An interrupted read is tried again but uses up an attempt.
        if (count < 0 && errno == EINTR) continue;
        break;
    }
    ::fcntl(fd, F_SETFL, flags);
}

Task<std::optional<ScriptOutcome>> TriggerScriptRunner::run(std::string path, std::set<std::string> expectedOutputs,
                                                            double timeout) const {
    const std::string script = trimmingWhiteSpace(path);
    std::error_code unreadable;
    if (script.empty() || !fs::exists(script, unreadable)) co_return std::nullopt;

    Pipe pipe = Pipe::make();
    const auto accumulator = std::make_shared<ScriptOutputAccumulator>(expectedOutputs);
    const auto readEnd = std::make_shared<const OwnedFd>(std::move(pipe.readEnd));
    // Set up before the launch, since a child that fills the pipe would block until someone
    // empties it.
    ReadabilityHandler handler(readEnd, [accumulator](int fd) { return accumulator->read(fd); });

    const bool isAppleScript = isAppleScriptFile(script);
    std::shared_ptr<HookRunner::HookProcess> process;
    try {
        process = HookRunner::HookProcess::launch(isAppleScript ? osascriptPath_ : fs::path(script),
                                                  isAppleScript ? std::vector<std::string>{script} : std::vector<std::string>{},
                                                  currentProcessEnvironment(), pipe);
    } catch (const std::exception& error) {
        handler.remove();
        accumulator->stopAcceptingReads();
        scriptLog().warning("Failed to launch trigger script " + script + ": " + error.what());
        co_return std::nullopt;
    }
    // The reading end sees the end of the stream once every holder in the child's tree has let go of it.
    pipe.writeEnd.reset();

    Task<bool> waiting = waitForExitOrTimeout(process, timeout);
    const bool timeOutCameFirst = co_await std::move(waiting);
    // A cancelled wait may end either way; a cancelled run tears down a child that is still there, without the
    // time-out's line.
    const TaskContext* const context = co_await currentTaskContext();
    const bool cancelled = context->isCancelled();
    const bool timedOut = timeOutCameFirst && !cancelled;
    // A cancelled run whose child has already exited keeps the child's real status.
    const bool tearsDown = timedOut || (cancelled && !process->pollCompletedStatus());
    if (tearsDown) {
        Task<void> tearingDown = tearDownGroup(process, script, timedOut ? std::optional(timeout) : std::nullopt);
        co_await std::move(tearingDown);
    }
    Task<int> reaping = reap(process);
    const int status = co_await std::move(reaping);

    // Reading by the handler has to end before the drain, or two readers would share the pipe and
    // could append its bytes out of order.
    handler.remove();
    accumulator->stopAcceptingReads();
    drainRemainingOutput(readEnd->get(), *accumulator);
    // A run that was torn down reports -1, even if the script answered SIGTERM by exiting with 0.
    co_return ScriptOutcome{tearsDown ? -1 : status, replacingInvalidUtf8(accumulator->finalData()),
                            accumulator->matchedExpectedOutputs()};
}

}  // namespace vell
