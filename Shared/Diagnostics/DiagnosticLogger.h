#pragma once

#include "Platform/Concurrency/Confinement.h"
#include "Platform/Concurrency/SerialExecutor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Log/SystemLogger.h"
#include "Shared/Diagnostics/DiagnosticEnvironment.h"
#include "Shared/Diagnostics/DiagnosticLevel.h"
#include "Shared/Diagnostics/LogFileHandle.h"
#include "Shared/Diagnostics/LogTailSnapshot.h"
#include "Shared/Diagnostics/Locked.h"
#include "Shared/Diagnostics/RotationPolicy.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vell {

// The diagnostic log file a user switches on for troubleshooting, one per process. The application owns the
// files: it names them, starts a new one (a segment) by size or age, and removes old ones. The services write
// their own lines into the application's current file, which the application tells them about.
//
// Every file operation runs on one serial write queue, so log calls never wait for the disk. What callers may
// read is published as one immutable snapshot, replaced whole on each change; the open file and the rotation
// bookkeeping are the write queue's alone and take no lock.
class DiagnosticLogger : public std::enable_shared_from_this<DiagnosticLogger> {
public:
    using Level = DiagnosticLevel;
    using RotationPolicy = vell::RotationPolicy;
    using TailSnapshot = LogTailSnapshot;

    // What the getters answer, as of one moment.
    struct Snapshot {
        bool isEnabled = false;
        std::optional<std::filesystem::path> currentLogFile;
        RotationPolicy rotationPolicy;
        bool isRotationOwner = false;
    };

    static constexpr std::int64_t kSizeCheckStride = 65'536;
    static constexpr Duration kMaintenancePeriod = std::chrono::seconds(5);

    // The process's logger, made on first use from the running process and never released.
    static const std::shared_ptr<DiagnosticLogger>& shared();

    // A logger of its own, for a process described by `environment` (tests).
    static std::shared_ptr<DiagnosticLogger> create(DiagnosticEnvironment environment);

    ~DiagnosticLogger();
    DiagnosticLogger(const DiagnosticLogger&) = delete;
    DiagnosticLogger& operator=(const DiagnosticLogger&) = delete;

    // Switches file logging on or off; waits until done. Switching on makes this process the owner of the log
    // files and starts a new file. Asking for the state it is in changes nothing.
    void setEnabled(bool enabled);

    // Makes this process (a service) write into the application's file `file`; waits until done. The path is
    // accepted only when it names a file directly inside the log folder (see approveLogFilePath); the file is
    // opened at its resolved place. A process that attaches never rotates or removes files. Answers whether
    // this process now writes there; a refused or unopenable file leaves it writing where it wrote before.
    bool attach(const std::filesystem::path& file);

    // Stores the policy, clamped, and re-arms the maintenance timer.
    void setRotationPolicy(RotationPolicy policy);

    // Queues one entry line while file logging is on; does nothing otherwise. Never waits for the disk. The line
    // holds the message as a loggable text (Platform/Log/LogText.h): escaped and bounded.
    void log(Level level, std::string_view category, std::string message);

    // Waits until every line queued before the call has been written: a service does so before it ends itself.
    void flush();

    // The state as last published: its fields agree with each other.
    std::shared_ptr<const Snapshot> snapshot() const { return snapshot_.get(); }
    bool isEnabled() const { return snapshot()->isEnabled; }
    std::optional<std::filesystem::path> currentLogFile() const { return snapshot()->currentLogFile; }
    RotationPolicy rotationPolicy() const { return snapshot()->rotationPolicy; }
    bool isRotationOwner() const { return snapshot()->isRotationOwner; }

    // Runs on the write queue after each successful rotation, replacing any earlier callback. The application
    // sends the new file to both services from here.
    void setOnRotate(std::function<void()> callback) { onRotate_.set(std::move(callback)); }

    // The folder of the log files.
    const std::filesystem::path& logDirectoryURL() const { return environment_.logDirectory; }

    // The system-log subsystem of this process: its bundle identifier, else "com.dravik.Vell".
    const std::string& subsystem() const { return environment_.subsystem; }

    // The log file in the log folder created last, or none.
    std::optional<std::filesystem::path> mostRecentLogFile() const;
    bool hasLogFile() const { return mostRecentLogFile().has_value(); }

    // Up to the last `maxBytes` bytes of the current file, or of the newest one while logging is off, read on
    // the write queue after every entry logged before the call. None for a limit of 0 or less, when there is
    // no file, or when it cannot be read; never throws.
    Task<std::optional<TailSnapshot>> tailSnapshot(std::int64_t maxBytes);

private:
    struct OpenedLogFile {
        std::unique_ptr<LogFileHandle> handle;
        std::filesystem::path url;  // where it was opened, symbolic links resolved
    };

    explicit DiagnosticLogger(DiagnosticEnvironment environment);

    // Write queue.
    void post(std::function<void(DiagnosticLogger&)> job);
    void runOnWriteQueueAndWait(const std::function<void()>& job);

    // Publishes a copy of the snapshot with `change` made to it. Changes are made one at a time.
    void publish(const std::function<void(Snapshot&)>& change);

    // Switching on and off, attaching.
    void setEnabledOnQueue(bool enabled);
    void beginSession();
    bool attachOnQueue(const std::filesystem::path& file);
    bool startLogging(const std::filesystem::path& file);
    bool startNewLogFile(const std::filesystem::path& file, const std::string& message);
    std::optional<OpenedLogFile> openLogFile(const std::filesystem::path& file);
    void writeHeader(LogFileHandle& handle) const;
    void closeLogFile(std::unique_ptr<LogFileHandle>& handle);
    void stop();
    std::string closingLine(const std::string& message) const;

    // Entries.
    void writeEntry(WallInstant timestamp, Level level, const std::string& category, const std::string& message);

    // Rotation.
    void checkSizeRotation(std::int64_t bytes);
    void scheduleMaintenanceTimer();
    void maintenanceTick();
    void rotate();
    std::optional<std::uint64_t> openFileSize();

    // Retention.
    void queueCleanup(std::filesystem::path folder, std::set<std::filesystem::path> protectedURLs);
    void cleanupOldLogFiles(const std::filesystem::path& folder, const std::set<std::filesystem::path>& protectedURLs);
    void removeOldLogFile(const std::filesystem::path& file);

    // Tail snapshot.
    static Task<std::optional<TailSnapshot>> tailSnapshotTask(std::weak_ptr<DiagnosticLogger> logger,
                                                              std::int64_t maxBytes);
    std::optional<TailSnapshot> readTailSnapshot(std::int64_t maxBytes) const;

    const DiagnosticEnvironment environment_;
    const SystemLogger osLog_;

    Locked<std::shared_ptr<const Snapshot>> snapshot_{std::make_shared<const Snapshot>()};
    Locked<std::function<void()>> onRotate_;

    // Used only on the write queue (requireOn).
    std::unique_ptr<LogFileHandle> fileHandle_;
    Subscription maintenanceTimer_;
    ContinuousInstant segmentOpenedAt_;
    std::int64_t bytesSinceSizeCheck_ = 0;

    // Last, so that it goes first: jobs still queued are dropped before the fields they would use.
    SerialExecutor writeQueue_;
};

}  // namespace vell
