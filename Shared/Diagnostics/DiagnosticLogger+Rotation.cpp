#include "Shared/Diagnostics/DiagnosticLogger.h"

#include "Platform/Concurrency/TimerPublisher.h"
#include "Shared/Diagnostics/LogFileListing.h"
#include "Shared/Diagnostics/LogFileNames.h"
#include "Shared/Diagnostics/LogRetention.h"

#include <fmt/format.h>

// Starting a new segment when the current one is too large or too old, and removing log files that are too old
// or too many after each start and each rotation. Only the owner of the files rotates.

namespace vell {

void DiagnosticLogger::checkSizeRotation(std::int64_t bytes) {
    requireOn(writeQueue_, "the write queue");
    const auto state = snapshot();
    const auto limit = state->rotationPolicy.maxFileSizeBytes;
    if (!state->isRotationOwner || limit == 0) return;
    // The file's size is read only once per stride of entries; the maintenance tick catches the rest.
    bytesSinceSizeCheck_ += bytes;
    if (bytesSinceSizeCheck_ < kSizeCheckStride) return;
    bytesSinceSizeCheck_ = 0;
    const auto size = openFileSize();
    if (size && *size >= limit) rotate();
}

void DiagnosticLogger::scheduleMaintenanceTimer() {
    requireOn(writeQueue_, "the write queue");
    maintenanceTimer_.cancel();
    const auto state = snapshot();
    const auto& policy = state->rotationPolicy;
    const bool hasLimit = policy.maxFileSizeBytes != 0 || policy.rotationInterval > 0;
    if (!state->isEnabled || !state->isRotationOwner || !hasLimit) return;
    maintenanceTimer_ = timerPublisher(kMaintenancePeriod, writeQueue_) | sink([weak = weak_from_this()](ContinuousInstant) {
                            if (const auto self = weak.lock()) self->maintenanceTick();
                        });
}

void DiagnosticLogger::maintenanceTick() {
    requireOn(writeQueue_, "the write queue");
    const auto policy = rotationPolicy();
    if (policy.maxFileSizeBytes != 0) {
        const auto size = openFileSize();
        if (size && *size >= policy.maxFileSizeBytes) {
            rotate();
            return;
        }
    }
    // On the continuous clock, so time asleep counts towards a segment's age.
    if (policy.rotationInterval > 0 && ContinuousClock::now() - segmentOpenedAt_ >= seconds(policy.rotationInterval)) {
        rotate();
    }
}

void DiagnosticLogger::rotate() {
    if (!isRotationOwner()) return;
    const auto previous = currentLogFile();
    if (!previous) return;
    const auto next = nextLogFilePath(previous->parent_path(), WallClock::now());
    if (!startNewLogFile(next, "Rotated to " + next.filename().string())) {
        osLog_.log(LogLevel::error, "Rotation failed to open " + next.string() + "; staying on the current segment");
        return;
    }
    const auto current = *currentLogFile();
    osLog_.log(LogLevel::info, "Rotated diagnostic log to " + current.string());
    if (const auto onRotate = onRotate_.get()) onRotate();
    queueCleanup(current.parent_path(), {current, *previous});
}

std::optional<std::uint64_t> DiagnosticLogger::openFileSize() {
    requireOn(writeQueue_, "the write queue");
    if (!fileHandle_) return std::nullopt;
    return fileHandle_->size();
}

void DiagnosticLogger::queueCleanup(std::filesystem::path folder, std::set<std::filesystem::path> protectedURLs) {
    post([folder = std::move(folder), protectedURLs = std::move(protectedURLs)](DiagnosticLogger& self) {
        self.cleanupOldLogFiles(folder, protectedURLs);
    });
}

void DiagnosticLogger::cleanupOldLogFiles(const std::filesystem::path& folder,
                                          const std::set<std::filesystem::path>& protectedURLs) {
    const auto policy = rotationPolicy();
    std::vector<LogFileEntry> entries;
    try {
        entries = listLogFiles(folder);
    } catch (const std::filesystem::filesystem_error& failure) {
        osLog_.log(LogLevel::error, fmt::format("Failed to clean up old log files: {}", failure.what()));
        return;
    }
    const auto doomed =
        selectFilesToRemove(std::move(entries), policy.retentionDays, policy.maxFileCount, WallClock::now(), protectedURLs);
    for (const auto& file : doomed) removeOldLogFile(file);
}

void DiagnosticLogger::removeOldLogFile(const std::filesystem::path& file) {
    const auto name = file.filename().string();
    std::error_code error;
    // A file already gone answers false without an error: someone else removed it, nothing to say.
    if (std::filesystem::remove(file, error)) {
        osLog_.log(LogLevel::debug, "Removed old log file: " + name);
    } else if (error && error != std::errc::no_such_file_or_directory) {
        osLog_.log(LogLevel::error, fmt::format("Failed to remove old log file {}: {}", name, error.message()));
    }
}

}  // namespace vell
