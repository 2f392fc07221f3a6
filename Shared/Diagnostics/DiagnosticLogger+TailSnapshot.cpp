#include "Shared/Diagnostics/DiagnosticLogger.h"

#include "Platform/Concurrency/Continuation.h"
#include "Shared/Diagnostics/LogFileListing.h"
#include "Shared/Diagnostics/LogTail.h"

// Reading the end of the log for diagnostic reports, and finding the newest log file.

namespace vell {

std::optional<std::filesystem::path> DiagnosticLogger::mostRecentLogFile() const {
    try {
        return newestLogFile(listLogFiles(logDirectoryURL()));
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

Task<std::optional<LogTailSnapshot>> DiagnosticLogger::tailSnapshot(std::int64_t maxBytes) {
    // The task holds the logger weakly, from the call on: it answers none once the logger is gone.
    return tailSnapshotTask(weak_from_this(), maxBytes);
}

Task<std::optional<LogTailSnapshot>> DiagnosticLogger::tailSnapshotTask(std::weak_ptr<DiagnosticLogger> logger,
                                                                    std::int64_t maxBytes) {
    if (maxBytes <= 0) co_return std::nullopt;
    auto readOnWriteQueue = [logger, maxBytes](Continuation<std::optional<LogTailSnapshot>> continuation) {
        const auto self = logger.lock();
        if (!self) {
            continuation.resume(std::nullopt);
            return;
        }
        self->post([maxBytes, continuation](DiagnosticLogger& queued) { continuation.resume(queued.readTailSnapshot(maxBytes)); });
    };
    std::optional<LogTailSnapshot> snapshot;
    try {
        snapshot = co_await withContinuation<std::optional<LogTailSnapshot>>(readOnWriteQueue);
    } catch (const ContinuationDroppedError&) {
        // The logger went away before its queue reached the read.
    }
    co_return snapshot;
}

std::optional<LogTailSnapshot> DiagnosticLogger::readTailSnapshot(std::int64_t maxBytes) const {
    auto file = currentLogFile_.get();
    if (!file) file = mostRecentLogFile();  // logging is off: the newest file may still tell something
    if (!file) return std::nullopt;
    try {
        return LogTailSnapshot{*file, readTail(*file, maxBytes)};
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace vell
