#pragma once

#include "Platform/Concurrency/Task.h"
#include "Vell/Automation/AppleScriptFiles.h"
#include "Vell/Automation/HookProcess.h"
#include "Vell/Automation/ScriptOutcome.h"
#include "Vell/Automation/ScriptOutputAccumulator.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace vell {

// Runs the script of a trigger condition with a time limit and tells how it ended. A script that overruns its time
// is stopped with every process of its group, politely and then by force, and the child is always reaped before
// the outcome is given. Logs under "TriggerScriptRunner".
class TriggerScriptRunner {
public:
    // AppleScript files run through `osascriptPath`, the application's own runner unless told otherwise.
    explicit TriggerScriptRunner(std::filesystem::path osascriptPath = appleScriptRunnerPath());

    // Runs the script at the trimmed path, its standard output and error into one pipe, with the time-out in
    // seconds as given. None when nothing was started: the path empty or no file there (without a log line), or
    // the launch failed. The exit code is -1 after a time-out; the output is the first kept bytes, decoded as
    // UTF-8 and not trimmed. A cancelled run whose child still runs tears its group down at once as a time-out
    // would (exit code -1), but for the time-out's line, with waits of their full length; it ends once the child
    // is reaped.
    Task<std::optional<ScriptOutcome>> run(std::string path, std::set<std::string> expectedOutputs, double timeout) const;

    // True when the time-out came before the child was reaped; false when the child was reaped first or the wait
    // was cancelled. The child is looked at every 100 ms; both waits run off the caller's executor.
    static Task<bool> waitForExitOrTimeout(std::shared_ptr<HookRunner::HookProcess> process, double timeout);

    // Reads what the pipe still holds into the accumulator without blocking: up to 64 reads of 16,384 bytes, until
    // the end, no data for now or a failure. The descriptor's flags are put back as they were.
    static void drainRemainingOutput(int fd, ScriptOutputAccumulator& accumulator);

private:
    std::filesystem::path osascriptPath_;
};

}  // namespace vell
