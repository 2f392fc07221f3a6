#pragma once

#include "Shared/Diagnostics/DiagnosticEnvironment.h"

#include <filesystem>
#include <string>
#include <utility>

namespace vell::test {

// The diagnostic environment of a test's stand-in process: named `processName`, on "Linux 6.1", its log files in
// `logDirectory`; the rest as DiagnosticEnvironment leaves it, for the test to set where it matters.
inline DiagnosticEnvironment testDiagnosticEnvironment(std::string processName,
                                                       std::filesystem::path logDirectory = defaultLogDirectory()) {
    DiagnosticEnvironment environment;
    environment.processName = std::move(processName);
    environment.systemVersion = "Linux 6.1";
    environment.logDirectory = std::move(logDirectory);
    return environment;
}

}  // namespace vell::test
