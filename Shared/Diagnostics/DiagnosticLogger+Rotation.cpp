#include "Shared/Diagnostics/DiagnosticLogger.h"

#include "Platform/Concurrency/TimerPublisher.h"
#include "Shared/Diagnostics/LogFileNames.h"

// Starting a new segment when the current one is too large or too old. Only the owner of the files rotates.

namespace vell {

void DiagnosticLogger::checkSizeRotation(std::int64_t bytes) {
    const auto limit = policy_.get().maxFileSizeBytes;
    if (!isRotationOwner_.get() || limit == 0) return;
    // The file's size is read only once per stride of entries; the maintenance tick catches the rest.
    bytesSinceSizeCheck_ += bytes;
    if (bytesSinceSizeCheck_ < kSizeCheckStride) return;
    bytesSinceSizeCheck_ = 0;
    const auto size = openFileSize();
    if (size && *size >= limit) rotate();
}

void DiagnosticLogger::scheduleMaintenanceTimer() {
    maintenanceTimer_.cancel();
    const auto policy = policy_.get();
    const bool hasLimit = policy.maxFileSizeBytes != 0 || policy.rotationInterval > 0;
    if (!isEnabled_.get() || !isRotationOwner_.get() || !hasLimit) return;
    maintenanceTimer_ = timerPublisher(kMaintenancePeriod, writeQueue_) | sink([weak = weak_from_this()](ContinuousInstant) {
                            if (const auto self = weak.lock()) self->maintenanceTick();
                        });
}

void DiagnosticLogger::maintenanceTick() {
    const auto policy = policy_.get();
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
    if (!isRotationOwner_.get()) return;
    const auto previous = currentLogFile_.get();
    if (!previous) return;
    const auto next = nextLogFilePath(previous->parent_path(), WallClock::now());
    if (!startNewLogFile(next, "Rotated to " + next.filename().string())) {
        osLog_.log(LogLevel::error, "Rotation failed to open " + next.string() + "; staying on the current segment");
        return;
    }
    const auto current = *currentLogFile_.get();
    osLog_.log(LogLevel::info, "Rotated diagnostic log to " + current.string());
    if (const auto onRotate = onRotate_.get()) onRotate();
    queueCleanup(current.parent_path(), {current, *previous});
}

std::optional<std::uint64_t> DiagnosticLogger::openFileSize() {
    return fileHandle_.withLock([](const std::unique_ptr<LogFileHandle>& handle) -> std::optional<std::uint64_t> {
        if (!handle) return std::nullopt;
        return handle->size();
    });
}

}  // namespace vell
