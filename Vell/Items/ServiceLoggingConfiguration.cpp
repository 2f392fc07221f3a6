#include "Vell/Items/ServiceLoggingConfiguration.h"

namespace vell {

ServiceLoggingConfiguration ServiceLoggingConfiguration::current(const DiagnosticLogger& logger) {
    return {logger.currentLogFile(), logger.rotationPolicy()};
}

std::optional<std::string> ServiceLoggingConfiguration::filePath() const {
    if (!logFile) return std::nullopt;
    return logFile->string();
}

}  // namespace vell
