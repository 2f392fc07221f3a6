#include "Shared/Diagnostics/DiagnosticLogger.h"

#include "Shared/Diagnostics/LogFileListing.h"
#include "Shared/Diagnostics/LogRetention.h"

#include <fmt/format.h>

// Removing log files that are too old or too many, after each start and each rotation of the owner.

namespace vell {

void DiagnosticLogger::queueCleanup(std::filesystem::path folder, std::set<std::filesystem::path> protectedURLs) {
    post([folder = std::move(folder), protectedURLs = std::move(protectedURLs)](DiagnosticLogger& self) {
        self.cleanupOldLogFiles(folder, protectedURLs);
    });
}

void DiagnosticLogger::cleanupOldLogFiles(const std::filesystem::path& folder,
                                          const std::set<std::filesystem::path>& protectedURLs) {
    const auto policy = policy_.get();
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
