#include "Vell/UI/Settings/LogFileNameTask.h"

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskPriority.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"

namespace vell {

LogFileNameTask::LogFileNameTask(const DiagnosticLogger& logger, Executor& executor, Answer answer)
    : logger_(logger), executor_(executor), answer_(std::make_shared<Answer>(std::move(answer))) {}

// A cancelled run may still be waiting: it finds its answer gone.
LogFileNameTask::~LogFileNameTask() { answer_.reset(); }

void LogFileNameTask::restart() {
    running_ = startTask(executor_, run(logger_, answer_), TaskPriority::userInitiated);
}

std::optional<std::string> LogFileNameTask::currentFileName(const DiagnosticLogger& logger) {
    std::optional<std::filesystem::path> file = logger.currentLogFile();
    if (!file) file = logger.mostRecentLogFile();
    if (!file) return std::nullopt;
    return file->filename().string();
}

Task<void> LogFileNameTask::run(const DiagnosticLogger& logger, std::weak_ptr<Answer> answer) {
    // A newer start cancels this run, which still answers what it finds.
    co_await sleepUnlessCancelled(kDelay);
    // The owner, and with it what the run reads, may be gone by now.
    if (const auto receiver = answer.lock()) (*receiver)(currentFileName(logger));
}

}  // namespace vell
