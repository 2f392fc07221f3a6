#pragma once

#include "Shared/Diagnostics/DiagnosticLogger.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vell {

// What a service is told about the application's diagnostic log: the current file, absent while file logging is
// off (the service then stops writing to a file), and the rotation policy, which is always sent.
struct ServiceLoggingConfiguration {
    std::optional<std::filesystem::path> logFile;
    RotationPolicy rotationPolicy;

    // Read from one snapshot of `logger`, so the file and the policy are of one moment.
    static ServiceLoggingConfiguration current(const DiagnosticLogger& logger);

    // The service's configureLogging request carrying this configuration.
    template <class Request>
    Request request() const {
        return Request::configureLogging(filePath(), rotationPolicy);
    }

private:
    std::optional<std::string> filePath() const;
};

}  // namespace vell
