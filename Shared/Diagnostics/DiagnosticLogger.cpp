#include "Shared/Diagnostics/DiagnosticLogger.h"

#include "Platform/Concurrency/Continuation.h"
#include "Platform/Log/LogText.h"
#include "Shared/Diagnostics/LogDateFormat.h"
#include "Shared/Diagnostics/LogFileListing.h"
#include "Shared/Diagnostics/LogTail.h"

#include <future>

namespace vell {

const std::shared_ptr<DiagnosticLogger>& DiagnosticLogger::shared() {
    // Never released: services and late static destructors may still log while the process exits.
    static const auto* logger = new std::shared_ptr<DiagnosticLogger>(create(DiagnosticEnvironment::current()));
    return *logger;
}

std::shared_ptr<DiagnosticLogger> DiagnosticLogger::create(DiagnosticEnvironment environment) {
    return std::shared_ptr<DiagnosticLogger>(new DiagnosticLogger(std::move(environment)));
}

DiagnosticLogger::DiagnosticLogger(DiagnosticEnvironment environment)
    : environment_(std::move(environment)),
      osLog_(environment_.subsystem, "DiagnosticLogger"),
      segmentOpenedAt_(ContinuousClock::now()) {}

DiagnosticLogger::~DiagnosticLogger() {
    // The timer refers to the write queue, which goes first.
    maintenanceTimer_.cancel();
}

void DiagnosticLogger::post(std::function<void(DiagnosticLogger&)> job) {
    writeQueue_.post(
        [weak = weak_from_this(), job = std::move(job)] {
            if (const auto self = weak.lock()) job(*self);
        },
        TaskPriority::utility);
}

void DiagnosticLogger::runOnWriteQueueAndWait(const std::function<void()>& job) {
    if (writeQueue_.isCurrent()) {
        job();
        return;
    }
    std::promise<void> done;
    writeQueue_.post(
        [&] {
            job();
            done.set_value();
        },
        TaskPriority::utility);
    done.get_future().wait();
}

void DiagnosticLogger::publish(const std::function<void(Snapshot&)>& change) {
    snapshot_.withLock([&](std::shared_ptr<const Snapshot>& current) {
        auto next = std::make_shared<Snapshot>(*current);
        change(*next);
        current = std::move(next);
    });
}

void DiagnosticLogger::setEnabled(bool enabled) {
    runOnWriteQueueAndWait([&] { setEnabledOnQueue(enabled); });
}

bool DiagnosticLogger::attach(const std::filesystem::path& file) {
    bool attached = false;
    runOnWriteQueueAndWait([&] { attached = attachOnQueue(file); });
    return attached;
}

void DiagnosticLogger::setRotationPolicy(RotationPolicy policy) {
    publish([clamped = policy.clamped()](Snapshot& state) { state.rotationPolicy = clamped; });
    post([](DiagnosticLogger& self) { self.scheduleMaintenanceTimer(); });
}

void DiagnosticLogger::log(Level level, std::string_view category, std::string message) {
    if (!isEnabled()) return;
    const auto timestamp = WallClock::now();  // when it was said, not when it is written
    // Made loggable before it is queued, so that a flood of long messages queues no more than their lines.
    post([timestamp, level, category = std::string(category), message = loggableText(message)](DiagnosticLogger& self) {
        self.writeEntry(timestamp, level, category, message);
    });
}

void DiagnosticLogger::flush() {
    runOnWriteQueueAndWait([] {});
}

void DiagnosticLogger::writeEntry(WallInstant timestamp, Level level, const std::string& category,
                                  const std::string& message) {
    requireOn(writeQueue_, "the write queue");
    const auto line = formatLogTimestamp(timestamp) + " [" + std::string(levelText(level)) + "] [" + category + "] " +
                      message + "\n";
    if (fileHandle_) fileHandle_->write(line);  // without a file (switched off meanwhile) the line is dropped
    checkSizeRotation(static_cast<std::int64_t>(line.size()));
}

// Reading the end of the log for diagnostic reports, and finding the newest log file.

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
    auto file = currentLogFile();
    if (!file) file = mostRecentLogFile();  // logging is off: the newest file may still tell something
    if (!file) return std::nullopt;
    try {
        return LogTailSnapshot{*file, readTail(*file, maxBytes)};
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace vell
