#include "Shared/Diagnostics/DiagnosticLogger.h"

#include "Shared/Diagnostics/LogDateFormat.h"
#include "Shared/Diagnostics/LogFileApproval.h"
#include "Shared/Diagnostics/LogFileNames.h"

#include <fmt/format.h>

#include <system_error>

// Switching file logging on and off, and attaching a service to the application's file.

namespace vell {

namespace {

std::string separatorLine() { return std::string(40, '='); }

}  // namespace

void DiagnosticLogger::setEnabledOnQueue(bool enabled) {
    if (enabled == isEnabled_.get()) return;
    if (!enabled) {
        isEnabled_.set(false);
        stop();
        return;
    }
    beginSession();
    const auto& folder = logDirectoryURL();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        osLog_.log(LogLevel::error, fmt::format("Failed to create log directory at {}: {}", folder.string(), error.message()));
        isEnabled_.set(false);
        return;
    }
    startLogging(nextLogFilePath(folder, WallClock::now()));
}

void DiagnosticLogger::beginSession() { isRotationOwner_.set(true); }

bool DiagnosticLogger::attachOnQueue(const std::filesystem::path& file) {
    const auto approved = approveLogFilePath(file, logDirectoryURL());
    if (!approved) return false;
    // The application names, rotates and removes the files; a process that writes into its file never does.
    isRotationOwner_.set(false);
    const bool hasHandle = fileHandle_.withLock([](const auto& handle) { return handle != nullptr; });
    if (currentLogFile_.get() == *approved && hasHandle) return true;
    return startLogging(*approved);
}

bool DiagnosticLogger::startLogging(const std::filesystem::path& file) {
    if (!startNewLogFile(file, "Diagnostic logging stopped")) {
        // A process that was writing keeps its old file.
        if (!currentLogFile_.get()) isEnabled_.set(false);
        return false;
    }
    isEnabled_.set(true);
    const auto current = *currentLogFile_.get();
    osLog_.log(LogLevel::info, "Diagnostic logging started: " + current.string());
    scheduleMaintenanceTimer();
    // Only the owner removes files: a service's pass could delete a segment another process still writes.
    if (isRotationOwner_.get()) queueCleanup(current.parent_path(), {current});
    return true;
}

bool DiagnosticLogger::startNewLogFile(const std::filesystem::path& file, const std::string& message) {
    auto opened = openLogFile(file);
    if (!opened) return false;
    writeHeader(*opened->handle);
    auto old = fileHandle_.exchange(std::move(opened->handle));
    currentLogFile_.set(opened->url);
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
        return OpenedLogFile{LogFileHandle::openAppending(resolvedFolder, name), resolvedFolder / name};
    } catch (const std::system_error& failure) {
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

void DiagnosticLogger::closeLogFile(std::unique_ptr<LogFileHandle>& handle) {
    if (!handle) return;
    handle->write(closingLine("Diagnostic logging stopped"));
    handle.reset();
}

void DiagnosticLogger::stop() {
    maintenanceTimer_.cancel();
    fileHandle_.withLock([&](std::unique_ptr<LogFileHandle>& handle) { closeLogFile(handle); });
    currentLogFile_.set(std::nullopt);
    osLog_.log(LogLevel::info, "Diagnostic logging stopped");
}

}  // namespace vell
