#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vell {

class DiagnosticLogger;

// Finds the name of the diagnostic log file a pane shows, 50 ms after each start on the continuous clock: the
// file being written, else (logging off) the newest log file of the log folder, else none. A start cancels the
// run in progress, whose cancelled wait goes on to its answer all the same. Answers go to `answer` on `executor`
// (the main loop), never after the task's owner is gone. The logger and the executor outlive it. Main thread.
class LogFileNameTask {
public:
    static constexpr Duration kDelay = std::chrono::milliseconds(50);

    using Answer = std::function<void(const std::optional<std::string>& fileName)>;

    LogFileNameTask(const DiagnosticLogger& logger, Executor& executor, Answer answer);
    ~LogFileNameTask();
    LogFileNameTask(const LogFileNameTask&) = delete;
    LogFileNameTask& operator=(const LogFileNameTask&) = delete;

    void restart();

    // The name as of now, without waiting.
    static std::optional<std::string> currentFileName(const DiagnosticLogger& logger);

private:
    static Task<void> run(const DiagnosticLogger& logger, std::weak_ptr<Answer> answer);

    const DiagnosticLogger& logger_;
    Executor& executor_;
    std::shared_ptr<Answer> answer_;
    TaskHandle<void> running_;
};

}  // namespace vell
