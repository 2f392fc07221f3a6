#pragma once

#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Diagnostics/RotationPolicy.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vell {

// How a service takes the logging configuration the application sends it: the policy holds whatever becomes of
// the path; without a path file logging goes off; otherwise the path must pass the service's first check, then
// the logger attaches to the file it names (giving up the rotation ownership: only the application rotates its
// files). Each service keeps its own check and its own log texts.
class ServiceLoggingConfigurator {
public:
    // The service's first check of the path it was sent: the path to attach to, or none to refuse it.
    using PathCheck = std::optional<std::filesystem::path> (*)(const std::filesystem::path& path,
                                                               const std::filesystem::path& logDirectory);

    struct Texts {
        std::string rejected;      // before the path as sent, when the check refuses it
        std::string attachFailed;  // before the checked path, when the logger cannot attach to it
        // At debug level, when given: on switching off, and before the checked path once attached.
        std::optional<std::string> disabled;
        std::optional<std::string> attached;
    };

    ServiceLoggingConfigurator(std::shared_ptr<DiagnosticLogger> logger, DiagLog diagLog, PathCheck check, Texts texts);

    // Whether the service now logs as told; a refusal has been logged as an error.
    bool configure(const std::optional<std::string>& filePath, const std::optional<RotationPolicy>& policy) const;

private:
    const std::shared_ptr<DiagnosticLogger> logger_;
    const DiagLog diagLog_;
    const PathCheck check_;
    const Texts texts_;
};

}  // namespace vell
