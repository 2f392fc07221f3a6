/*
 * Runs a hook script as a child program within a time budget, and reports its errors in the log
 * instead of throwing them at the caller. After run has checked the hook, executeHook builds the
 * request and awaits firstHookOutcome, where the program and a clock run as two tasks sharing one
 * HookRace. The first offer decides, and cancelling the caller makes an empty offer to the same
 * race. executeHook turns the outcome into trimmed output or an exception, which run turns into
 * log lines.
 */
#include "Vell/Automation/HookRunner.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Automation/AppleScriptFiles.h"
#include "Vell/Automation/ChildProcessRunner.h"
#include "Vell/Diagnostics/UnicodeText.h"

#include <unistd.h>

#include <cctype>
#include <mutex>
#include <variant>

namespace vell {

namespace fs = std::filesystem;

namespace {

// Both bounds are in seconds.
constexpr double kShortestHookTimeout = 1;
constexpr double kLongestHookTimeout = 300;

const DiagLog& hookLog() {
    static const DiagLog log("HookRunner");
    return log;
}

// Changes the first byte only. The cast is needed because toupper is undefined for negative
// values, which bytes above 127 have where char is signed.
std::string capitalized(std::string_view raw) {
    std::string text(raw);
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Starts from this process's own environment, so the hook inherits it. Without a previous profile
// its two variables are set to empty text rather than left out, so that inherited values of the
// same names cannot show through.
ProcessEnvironment hookEnvironment(const HookRunner::Context& context) {
    ProcessEnvironment environment = currentProcessEnvironment();
    environment["VELL_HOOK_PHASE"] = capitalized(rawValue(context.phase));
    environment["VELL_HOOK_SCOPE"] = capitalized(rawValue(context.scope));
    environment["VELL_PROFILE_ID"] = context.profileID.string();
    environment["VELL_PROFILE_NAME"] = context.profileName;
    environment["VELL_PREVIOUS_PROFILE_ID"] = context.previousProfileID ? context.previousProfileID->string() : "";
    environment["VELL_PREVIOUS_PROFILE_NAME"] = context.previousProfileName.value_or("");
    return environment;
}

// Brings the hook's setting into the allowed range: 0.2 gives 1, 45 stays 45, 900 gives 300.
double hookTimeout(double seconds) {
    // Below the shortest includes a time-out that is no number at all.
    if (!(seconds >= kShortestHookTimeout)) return kShortestHookTimeout;
    return std::min(seconds, kLongestHookTimeout);
}

// The program to run for the hook file and its arguments; throws the HookError of a file that cannot be one.
ChildProcessRequest hookRequest(const HookScript& hook, const HookRunner::Context& context,
                                const fs::path& osascriptPath) {
    const fs::path file = fs::absolute(hook.path);
    // The overload with an error code keeps a failed lookup from throwing a filesystem error in
    // place of the HookError.
    std::error_code unreadable;
    if (!fs::exists(file, unreadable)) throw HookRunner::HookError::fileMissing(hook.path);
    ChildProcessRequest request;
    // Tested before the execute permission, because a script handed to osascript as an argument
    // does not need that permission itself.
    if (isAppleScriptFile(file)) {
        request.executable = osascriptPath;
        request.arguments = {file.string()};
    } else if (::access(file.c_str(), X_OK) != 0) {
        throw HookRunner::HookError::notExecutable(hook.path);
    } else {
        request.executable = file;
    }
    request.environment = hookEnvironment(context);
    return request;
}

struct HookTimedOut {};

// The first thing to happen to a run: the program ended, could not be run, or the clock ran out.
using HookRaceOutcome = std::variant<ChildProcessResult, std::exception_ptr, HookTimedOut>;

// Hands the first outcome offered (none when the awaiting task is cancelled) to the one waiter, whether it
// arrives before or after the waiter does; later offers are dropped.
class HookRace {
public:
    // Only the first offer gets past the decided_ check. If nobody waits yet, the outcome is
    // parked in first_ for the waiter to collect; otherwise the waiter is taken out under the lock
    // and resumed after it.
    void offer(std::optional<HookRaceOutcome> outcome) {
        std::optional<Continuation<std::optional<HookRaceOutcome>>> waiter;
        {
            std::lock_guard lock(mutex_);
            if (decided_) return;
            decided_ = true;
            if (!waiter_) {
                first_ = std::move(outcome);
                return;
            }
            waiter.swap(waiter_);
        }
        // Resumed with the lock released, so that whatever the resumption runs does not meet a
        // held mutex.
        waiter->resume(std::move(outcome));
    }

    // Takes the race as a shared pointer so that the coroutine's frame keeps it alive while
    // suspended.
    static Task<std::optional<HookRaceOutcome>> first(std::shared_ptr<HookRace> self) {
        // A named awaiter: GCC 12 mishandles temporaries with non-trivial destructors in a co_await operand.
        auto waiting = withContinuation<std::optional<HookRaceOutcome>>(
            [self](Continuation<std::optional<HookRaceOutcome>> waiter) {
                std::unique_lock lock(self->mutex_);
                // The check and the storing of the waiter happen under one lock. An offer
                // therefore comes either before, leaving its outcome in first_, or after, finding
                // the waiter; none can fall between.
                if (!self->decided_) {
                    self->waiter_.emplace(std::move(waiter));
                    return;
                }
                auto outcome = std::move(self->first_);
                lock.unlock();
                waiter.resume(std::move(outcome));
            });
        co_return co_await waiting;
    }

private:
    std::mutex mutex_;
    // Set by the first offer and never reset. It is needed beside first_, since an empty first_
    // can mean either no offer yet or a cancellation.
    bool decided_ = false;
    std::optional<HookRaceOutcome> first_;
    std::optional<Continuation<std::optional<HookRaceOutcome>>> waiter_;
};

Task<void> runHookProgram(ChildProcessRequest request, std::shared_ptr<HookRace> race) {
    try {
        Task<ChildProcessResult> running = runChildProcessInSession(std::move(request));
        race->offer(co_await std::move(running));
    } catch (...) {
        // Passes a failure to launch or run on as an outcome; left in this task, it would keep the
        // waiter waiting until the clock ran out.
        race->offer(std::current_exception());
    }
}

Task<void> runHookClock(double seconds, std::shared_ptr<HookRace> race) {
    // The parameter hides the function of the same name, hence the qualified call.
    Task<void> sleeping = sleepUnlessCancelled(vell::seconds(seconds));
    co_await std::move(sleeping);
    race->offer(HookTimedOut{});
}

// The program and the clock race off the main loop; the loser is cancelled when its handle goes. A program that
// lost to the clock lives on through its teardown on the worker pool, which outlives any caller.
Task<std::optional<HookRaceOutcome>> firstHookOutcome(ChildProcessRequest request, double seconds) {
    // Shared ownership, because a losing task may still make its offer after this function has
    // returned.
    auto race = std::make_shared<HookRace>();
    // Both handles are named so that they last until the outcome is in; a temporary would go at
    // the end of its statement and cancel its task at once.
    const TaskHandle<void> program = startTask(GlobalQueue::userInitiated(), runHookProgram(std::move(request), race));
    const TaskHandle<void> clock = startTask(GlobalQueue::userInitiated(), runHookClock(seconds, race));
    // On cancellation the empty offer wakes the waiter, this function returns, and the handles
    // going out of scope cancel the program and the clock.
    auto first = withTaskCancellationHandler(HookRace::first(race), [race] { race->offer(std::nullopt); });
    co_return co_await std::move(first);
}

void logHookFailure(const std::string& prefix, const std::string& path, const HookRunner::HookError& error) {
    hookLog().error(prefix + "-hook failed (" + path + "): " + error.what());
}

struct HookSuccess {
    std::string standardOutput;
    std::string standardError;
};

// Takes references although it is a coroutine, so the caller must keep the arguments alive until
// it finishes; run holds all three in its own frame while it awaits.
Task<HookSuccess> executeHook(const HookScript& hook, const HookRunner::Context& context,
                              const fs::path& osascriptPath) {
    ChildProcessRequest request = hookRequest(hook, context, osascriptPath);
    const double seconds = hookTimeout(hook.timeoutSeconds);
    Task<std::optional<HookRaceOutcome>> racing = firstHookOutcome(std::move(request), seconds);
    const std::optional<HookRaceOutcome> outcome = co_await std::move(racing);
    if (!outcome) throw CancellationError();
    if (const auto* result = std::get_if<ChildProcessResult>(&*outcome)) {
        // Both tests are needed: a result not marked as exited is a failure even with status 0.
        if (!result->exited || result->status != 0) throw HookRunner::HookError::nonZeroExit(result->status);
        co_return HookSuccess{trimmingWhiteSpace(result->standardOutput), trimmingWhiteSpace(result->standardError)};
    }
    if (const auto* failure = std::get_if<std::exception_ptr>(&*outcome)) {
        try {
            // Rethrown only to get at the error's text, which goes into the HookError together
            // with the path.
            std::rethrow_exception(*failure);
        } catch (const std::exception& error) {
            throw HookRunner::HookError::runFailed(hook.path, error);
        }
    }
    // Only the time-out is left here, since the other outcomes have returned or thrown. The
    // seconds are the limited ones: a hook set to 900 is reported with 300.
    hookLog().warning("hook exceeded its " + doubleDescription(seconds) +
                      "s budget; abandoning it and continuing: " + hook.path);
    throw HookRunner::HookError::timedOut(seconds);
}

}  // namespace

HookRunner::HookError HookRunner::HookError::fileMissing(const std::string& path) {
    return HookError("hook file missing: " + path);
}

HookRunner::HookError HookRunner::HookError::notExecutable(const std::string& path) {
    return HookError("hook file not executable (run chmod +x): " + path);
}

HookRunner::HookError HookRunner::HookError::runFailed(const std::string& path, const std::exception& error) {
    return HookError("hook failed to run for " + path + ": " + error.what());
}

HookRunner::HookError HookRunner::HookError::timedOut(double seconds) {
    return HookError("hook timed out after " + doubleDescription(seconds) + "s");
}

HookRunner::HookError HookRunner::HookError::nonZeroExit(std::int32_t status) {
    return HookError("hook exited with status " + std::to_string(status));
}

// Takes its arguments by value, so that the coroutine's frame owns them across suspensions
// whatever the caller does with its own.
Task<void> HookRunner::run(std::optional<HookScript> hook, Context context, fs::path osascriptPath) {
    if (!hook) co_return;
    const std::string prefix = std::string(rawValue(context.scope)) + " " + std::string(rawValue(context.phase));
    if (!hook->isEnabled) {
        hookLog().debug(prefix + "-hook disabled, skipping: " + hook->path);
        co_return;
    }
    try {
        Task<HookSuccess> executing = executeHook(*hook, context, osascriptPath);
        const HookSuccess success = co_await std::move(executing);
        hookLog().debug(prefix + "-hook ok (exit=0): " + hook->path);
        if (!success.standardOutput.empty()) hookLog().debug(prefix + "-hook stdout: " + success.standardOutput);
        if (!success.standardError.empty()) hookLog().debug(prefix + "-hook stderr: " + success.standardError);
    } catch (const CancellationError&) {
        // A cancelled run is no failure of the hook, so it is logged at debug level rather than as
        // an error.
        hookLog().debug(prefix + "-hook cancelled: " + hook->path);
    } catch (const HookError& error) {
        logHookFailure(prefix, hook->path, error);
    } catch (const std::exception& error) {
        // Errors from outside the HookError factories, such as a failure to make the path
        // absolute, are wrapped here so that their log line has the same form as the others.
        logHookFailure(prefix, hook->path, HookError::runFailed(hook->path, error));
    }
}

}  // namespace vell
