#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <algorithm>

// The diagnostic log's options: the policy made from the limits, handed to the logger; the switch that starts
// and stops the log file; and the item service, which writes into the same file, asked to take the configuration
// again after each change.

namespace vell {

namespace {

constexpr std::int64_t kDefaultMaxSizeMB = 10;
constexpr std::int64_t kDefaultRetentionDays = 2;
constexpr std::int64_t kLargestSizeMB = 1'000'000;
constexpr std::int64_t kMaxFileCount = 50;

}  // namespace

RotationPolicy AdvancedSettings::rotationPolicy(std::int64_t maxSizeMB, std::int64_t retentionDays,
                                                LogRotationInterval interval) {
    return RotationPolicy{
        .maxFileSizeBytes = static_cast<std::uint64_t>(std::clamp<std::int64_t>(maxSizeMB, 0, kLargestSizeMB)) << 20,
        .rotationInterval = seconds(interval),
        .retentionDays = std::max<std::int64_t>(retentionDays, 1),
        .maxFileCount = kMaxFileCount,
    };
}

void AdvancedSettings::applyDiagnosticLogPolicy(bool resync) {
    requireMainActor();
    logger_->setRotationPolicy(rotationPolicy(diagnosticLogMaxSizeMB.get(), diagnosticLogRetentionDays.get(),
                                              diagnosticLogRotationInterval.get()));
    if (resync && !isLoadingInitialState_) startLoggingResync();
}

void AdvancedSettings::startLoggingResync() { startTask(RunLoop::main(), resyncLogging_()).detach(); }

RotationPolicy AdvancedSettings::readDiagnosticLogSettings(const UserDefaults& defaults) {
    std::int64_t maxSizeMB = kDefaultMaxSizeMB;
    std::int64_t retentionDays = kDefaultRetentionDays;
    Defaults::readIfPresent(Defaults::Key::diagnosticLogMaxSizeMB, maxSizeMB, defaults);
    Defaults::readIfPresent(Defaults::Key::diagnosticLogRetentionDays, retentionDays, defaults);
    // Any text names an interval here: one that names no case means none.
    std::string interval;
    Defaults::readIfPresent(Defaults::Key::diagnosticLogRotationInterval, interval, defaults);
    return rotationPolicy(maxSizeMB, retentionDays, logRotationInterval(interval).value_or(LogRotationInterval::off));
}

}  // namespace vell
