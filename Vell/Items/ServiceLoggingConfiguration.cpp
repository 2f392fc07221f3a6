/*
 * Pairs the log file and rotation policy of one logger snapshot, and gives the path as text,
 * absent when there is no file.
 */
#include "Vell/Items/ServiceLoggingConfiguration.h"

namespace vell {

ServiceLoggingConfiguration ServiceLoggingConfiguration::current(const DiagnosticLogger& logger) {
    const auto state = logger.snapshot();
    return {state->currentLogFile, state->rotationPolicy};
}

std::optional<std::string> ServiceLoggingConfiguration::filePath() const {
    if (!logFile) return std::nullopt;
    return logFile->string();
}

}  // namespace vell
