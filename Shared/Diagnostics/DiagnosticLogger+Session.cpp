/*
 * Starts, switches and ends file logging, on the write queue. Enabling claims rotation ownership
 * and picks a new file name, while attaching gives ownership up and takes the file it is handed;
 * both then go through startLogging, which opens the file, publishes the state and arms the
 * maintenance timer. The open handle stays on the write queue, and readers on other threads see
 * only what publish hands out.
 */
#include "Shared/Diagnostics/DiagnosticLogger.h"

#include "Shared/Diagnostics/LogDateFormat.h"
#include "Shared/Diagnostics/LogFileApproval.h"
#include "Shared/Diagnostics/LogFileNames.h"

#include <fmt/format.h>

#include <system_error>
#include <utility>

// Switching file logging on and off, and attaching a service to the application's file.

namespace vell {

namespace {

std::string separatorLine() { return std::string(40, '='); }

}  // namespace

void DiagnosticLogger::setEnabledOnQueue(bool enabled) {
    // An attached process already counts as enabled, so switching it on returns here and does not
    // make it the owner.
    if (enabled == isEnabled()) return;
    if (!enabled) {
        // The flag drops before the file closes, so log() stops queueing new entries first;
        // entries already queued find no handle in writeEntry and are dropped.
        publish([](Snapshot& state) { state.isEnabled = false; });
        stop();
        return;
    }
    // Must come before startLogging, which reads the ownership flag to decide whether to queue a
    // cleanup.
    beginSession();
    const auto& folder = logDirectoryURL();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        osLog_.log(LogLevel::error, fmt::format("Failed to create log directory at {}: {}", folder.string(), error.message()));
        publish([](Snapshot& state) { state.isEnabled = false; });
        return;
    }
    startLogging(nextLogFilePath(folder, WallClock::now()));
}

void DiagnosticLogger::beginSession() {
    publish([](Snapshot& state) { state.isRotationOwner = true; });
}

bool DiagnosticLogger::attachOnQueue(const std::filesystem::path& file) {
    const auto approved = approveLogFilePath(file, logDirectoryURL());
    if (!approved) return false;
    // The application names, rotates and removes the files; a process that writes into its file never does.
    requireOn(writeQueue_, "the write queue");
    publish([](Snapshot& state) { state.isRotationOwner = false; });
    // Attaching again to the file already open succeeds without reopening it, which would add a
    // second header. The comparison works because both sides are resolved paths.
    if (currentLogFile() == *approved && fileHandle_) return true;
    return startLogging(*approved);
}

bool DiagnosticLogger::startLogging(const std::filesystem::path& file) {
    // The message goes into the file being left, if one was open, not into the new one.
    if (!startNewLogFile(file, "Diagnostic logging stopped")) {
        // A process that was writing keeps its old file.
        if (!currentLogFile()) publish([](Snapshot& state) { state.isEnabled = false; });
        return false;
    }
    publish([](Snapshot& state) { state.isEnabled = true; });
    // Present because startNewLogFile has just published it; being the resolved path, it can
    // differ from `file`.
    const auto current = *currentLogFile();
    osLog_.log(LogLevel::info, "Diagnostic logging started: " + current.string());
    scheduleMaintenanceTimer();
    // Only the owner removes files: a service's pass could delete a segment another process still writes.
    if (isRotationOwner()) queueCleanup(current.parent_path(), {current});
    return true;
}

// Opens the new file before touching the old one, so a failed open leaves the handle, the
// published path and the rotation counters as they were.
bool DiagnosticLogger::startNewLogFile(const std::filesystem::path& file, const std::string& message) {
    requireOn(writeQueue_, "the write queue");
    auto opened = openLogFile(file);
    if (!opened) return false;
    // Written before the handle becomes fileHandle_, so the header precedes every entry this
    // process writes there. The file is opened for appending, so in a shared file the header
    // follows what is already in it.
    writeHeader(*opened->handle);
    auto old = std::exchange(fileHandle_, std::move(opened->handle));
    publish([&url = opened->url](Snapshot& state) { state.currentLogFile = url; });
    // Size and age are counted per segment, so both start afresh with the new file.
    bytesSinceSizeCheck_ = 0;
    segmentOpenedAt_ = ContinuousClock::now();
    if (old) old->write(closingLine(message));
    return true;  // the old handle closes here
}

std::optional<DiagnosticLogger::OpenedLogFile> DiagnosticLogger::openLogFile(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        osLog_.log(LogLevel::error, fmt::format("Failed to create log directory at {}: {}", folder.string(), error.message()));
        return std::nullopt;
    }
    try {
        // The folder's own links are resolved once, here; nothing below it is followed when opening.
        const auto resolvedFolder = std::filesystem::canonical(folder);
        const auto name = file.filename().string();
        // The path is rebuilt from the resolved folder, so what gets published names the place
        // actually opened.
        return OpenedLogFile{LogFileHandle::openAppending(resolvedFolder, name), resolvedFolder / name};
    } catch (const std::system_error& failure) {
        // Also covers a failing canonical call, since filesystem_error derives from system_error.
        osLog_.log(LogLevel::error,
                   fmt::format("Failed to open log file at {}: errno {}", file.string(), failure.code().value()));
        return std::nullopt;
    }
}

void DiagnosticLogger::writeHeader(LogFileHandle& handle) const {
    const auto& process = environment_;
    handle.write(separatorLine() + "\n" +                                             //
                 "Vell Diagnostic Log\n" +                                            //
                 "Started: " + formatLogTimestamp(WallClock::now()) + "\n" +          //
                 "Process: " + process.processName + "\n" +                           //
                 "Version: " + process.shortVersion + " (" + process.bundleVersion +  //
                 ") commit " + process.commit + "\n" +                                //
                 "macOS: " + process.systemVersion + "\n" +                           //
                 separatorLine() + "\n\n");
}

std::string DiagnosticLogger::closingLine(const std::string& message) const {
    return "\n" + formatLogTimestamp(WallClock::now()) + " [DiagnosticLogger] " + message + "\n";
}

// Does nothing for a null handle; otherwise the closing line must be written before the reset
// gives the handle up.
void DiagnosticLogger::closeLogFile(std::unique_ptr<LogFileHandle>& handle) {
    if (!handle) return;
    handle->write(closingLine("Diagnostic logging stopped"));
    handle.reset();
}

void DiagnosticLogger::stop() {
    requireOn(writeQueue_, "the write queue");
    maintenanceTimer_.cancel();
    closeLogFile(fileHandle_);
    // With no current file published, readTailSnapshot falls back to the newest file in the
    // folder.
    publish([](Snapshot& state) { state.currentLogFile = std::nullopt; });
    osLog_.log(LogLevel::info, "Diagnostic logging stopped");
}

}  // namespace vell
