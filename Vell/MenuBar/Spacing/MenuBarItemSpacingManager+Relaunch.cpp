/*
 * Carries out the single steps of a spacing change: writing the preference with a command-line
 * tool, and restarting one application by the strategy chosen for it. Both tools go through one
 * method that runs them on a worker pool and turns failures into exceptions. A restart either
 * kickstarts a launchd job, or asks the application to quit, waits for that and opens it again.
 * Failures are thrown to the caller, which decides whether they matter.
 */
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Process/ChildProcess.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/MenuBar/Spacing/LaunchdLabelMap.h"

#include <unistd.h>

#include <chrono>

namespace vell {

namespace fs = std::filesystem;

namespace {

constexpr Duration kQuitPollInterval = std::chrono::milliseconds(50);

// The answer is a view into the given text and must not outlive it. Text of nothing but blanks
// gives an empty view.
std::string_view trimmedOutput(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string joinedByBlanks(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Blocks a worker-pool thread, never the main loop, while the tool runs; the caller resumes on its own executor.
Task<ChildProcessResult> runToolOnWorkerPool(fs::path executable, std::vector<std::string> arguments) {
    // The path and arguments are parameters by value, so they live in the coroutine and stay valid
    // across this change of thread.
    co_await hopTo(GlobalQueue::userInitiated());
    co_return runChildProcess(executable, arguments, MenuBarItemSpacingManager::kToolErrorOutputLimit);
}

std::string quotedName(const RunningApplication& application) {
    // Falls back from the localized name to the bundle identifier and then to a fixed mark, so a
    // log line is never left without a name.
    const std::string name = !application.localizedName.empty() ? application.localizedName
                             : application.bundleIdentifier   ? *application.bundleIdentifier
                                                              : "<NIL>";
    return "\"" + name + "\"";
}

bool hasTerminated(Workspace& workspace, const RunningApplication& application) {
    if (application.isTerminated) return true;
    // The application passed in is a snapshot that may be out of date, so the workspace is asked
    // again by process identifier. A process it no longer knows counts as ended.
    const std::optional<RunningApplication> current = workspace.runningApplication(application.processIdentifier);
    return !current || current->isTerminated;
}

std::string describedFailure(const MenuBarItemSpacingError::Kind& kind, const std::string& command) {
    if (const auto* run = std::get_if<MenuBarItemSpacingError::ProcessRun>(&kind)) {
        return command + " could not be started: " + run->error.message();
    }
    return command + " exited with status " + std::to_string(std::get<MenuBarItemSpacingError::NonZeroExitStatus>(kind).status);
}

}  // namespace

MenuBarItemSpacingError::MenuBarItemSpacingError(Kind kind, std::string command, std::vector<std::string> arguments)
    : std::runtime_error(describedFailure(kind, command)), kind(kind), command(std::move(command)),
      arguments(std::move(arguments)) {}

Task<void> MenuBarItemSpacingManager::runCommand(std::string command, fs::path executable,
                                                 std::vector<std::string> arguments) {
    std::optional<ChildProcessResult> result;
    try {
        auto running = runToolOnWorkerPool(executable, arguments);
        result = co_await std::move(running);
    } catch (const std::system_error& error) {
        // Only a system error, meaning the tool could not be run, is translated here; other
        // exceptions pass through unchanged.
        throw MenuBarItemSpacingError(MenuBarItemSpacingError::ProcessRun{error.code()}, command, arguments);
    }
    // Both parts are needed: a status of 0 does not count as success when the process did not exit
    // normally.
    if (result->exited && result->status == 0) co_return;
    // The tool's error output goes to the log alone; the exception carries the command, its
    // arguments and the status.
    log_.error(command + " " + joinedByBlanks(arguments) + " exited with status " + std::to_string(result->status) +
               ": " + std::string(trimmedOutput(result->standardError)));
    throw MenuBarItemSpacingError(MenuBarItemSpacingError::NonZeroExitStatus{result->status}, command, arguments);
}

Task<void> MenuBarItemSpacingManager::writeSpacingDefault(int offset, std::string_view key) {
    // The offset is added to the default, so an offset of -4 writes four less than
    // kDefaultSpacing, and 0 writes the default itself. The value is stored for the current host
    // in the global domain.
    auto running = runCommand("defaults", dependencies_.defaultsTool,
                              {"-currentHost", "write", "-globalDomain", std::string(key), "-int",
                               std::to_string(kDefaultSpacing + offset)});
    co_await std::move(running);
}

Task<void> MenuBarItemSpacingManager::kickstartLaunchdJob(std::string label) {
    // For user 501 and the label "com.example.agent" the target is "gui/501/com.example.agent".
    // The option -k ends a running instance first; without it a job already running would keep its
    // process.
    const std::string target = "gui/" + std::to_string(::getuid()) + "/" + label;
    auto running = runCommand("launchctl", dependencies_.launchctlTool, {"kickstart", "-k", target});
    co_await std::move(running);
    log_.debug("Kickstarted launchd job " + target);
}

std::optional<std::string> MenuBarItemSpacingManager::launchdLabel(const fs::path& executable) const {
    // The property lists are read at the first lookup and the map is then kept. A map without
    // entries counts as built too, so the directories are not read again for it.
    if (!launchdLabelsByExecutablePath_) launchdLabelsByExecutablePath_ = buildLaunchdLabelMap(dependencies_.launchAgentDirectories);
    const auto found = launchdLabelsByExecutablePath_->find(normalizedExecutablePath(executable));
    if (found == launchdLabelsByExecutablePath_->end()) return std::nullopt;
    return found->second;
}

Task<void> MenuBarItemSpacingManager::terminateApplication(RunningApplication application) {
    const std::string name = quotedName(application);
    // Looked at first so that no request goes to a process that is already gone.
    if (hasTerminated(dependencies_.workspace, application)) {
        log_.debug("Application " + name + " is already terminated");
        co_return;
    }
    log_.debug("Signaling application " + name + " to quit");
    dependencies_.workspace.requestTermination(application.processIdentifier);
    const ContinuousInstant deadline = ContinuousClock::now() + std::chrono::seconds(quitGracePeriod);
    bool terminated = hasTerminated(dependencies_.workspace, application);
    // Looks about 20 times a second until the process has ended or the time is up. The state is
    // read again after each sleep, so a quit during the last one still counts. A cancelled sleep
    // throws and ends the wait early.
    while (!terminated && ContinuousClock::now() < deadline) {
        co_await sleep(kQuitPollInterval);
        terminated = hasTerminated(dependencies_.workspace, application);
    }
    if (terminated) {
        log_.debug("Application " + name + " terminated successfully");
        co_return;
    }
    log_.notice("Application " + name + " did not quit within " + std::to_string(quitGracePeriod) +
                " seconds; leaving it running with the previous spacing");
    // The application was asked to quit and is not forced. The exception keeps relaunch from going
    // on to open it while the old process is there.
    throw AppNotTerminatedError();
}

// Answers the text of the failure, or none on success. Because no new instance is asked for, this
// cannot replace a process that is still running.
std::optional<std::string> MenuBarItemSpacingManager::openQuietly(const std::string& bundlePath) {
    return dependencies_.workspace.openApplication(
        bundlePath,
        {.activates = false, .addsToRecentItems = false, .createsNewApplicationInstance = false, .promptsUserIfNeeded = false});
}

Task<void> MenuBarItemSpacingManager::launchApplication(std::string bundlePath, std::string bundleID) {
    for (const RunningApplication& running : dependencies_.workspace.runningApplications()) {
        // An application with this identifier that is already listed, perhaps reopened by
        // something else after it quit, is taken as launched.
        if (running.bundleIdentifier != bundleID) continue;
        log_.debug("Application " + quotedName(running) + " (" + bundleID + ") is already open, so skipping launch");
        co_return;
    }
    const std::optional<std::string> failure = openQuietly(bundlePath);
    if (failure) throw ApplicationLaunchError(*failure);
    log_.debug("Launched " + bundleID + " via NSWorkspace.openApplication(at: " + bundlePath + ")");
}

Task<void> MenuBarItemSpacingManager::relaunch(RunningApplication application, std::string bundleID,
                                               SpacingRelaunchStrategy strategy) {
    if (const auto* kickstart = std::get_if<SpacingRelaunchStrategy::LaunchdKickstart>(&strategy.value)) {
        auto kickstarting = kickstartLaunchdJob(kickstart->label);
        co_await std::move(kickstarting);
    } else if (const auto* restart = std::get_if<SpacingRelaunchStrategy::TerminateAndLaunch>(&strategy.value)) {
        auto terminating = terminateApplication(application);
        co_await std::move(terminating);
        // Opening an application that still runs would leave the old process with the old spacing,
        // so its end is confirmed once more before the launch.
        if (!hasTerminated(dependencies_.workspace, application)) throw RelaunchError();
        auto launching = launchApplication(restart->bundleURL, bundleID);
        co_await std::move(launching);
    } else {
        const auto& leave = std::get<SpacingRelaunchStrategy::LeaveRunning>(strategy.value);
        // Leaving an application running is a normal outcome: it is logged with its reason and
        // nothing is thrown.
        log_.debug("Skipping " + bundleID + " in the relaunch wave: " + std::string(rawValue(leave.reason)));
    }
}

}  // namespace vell
