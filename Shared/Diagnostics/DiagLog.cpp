#include "Shared/Diagnostics/DiagLog.h"

#include "Shared/Diagnostics/DiagnosticLogger.h"

namespace vell {

DiagLog::DiagLog(std::string category) : DiagLog(std::move(category), DiagnosticLogger::shared()) {}

DiagLog::DiagLog(std::string category, std::shared_ptr<DiagnosticLogger> logger)
    : logger_(std::move(logger)), osLogger_(logger_->subsystem(), category), category_(std::move(category)) {}

void DiagLog::log(DiagnosticLevel level, std::string message) const {
    // The system-log record goes first and at once; the file line follows on the logger's write queue, so
    // lines of one thread keep their order in the file.
    osLogger_.log(systemLogLevel(level), message);
    logger_->log(level, category_, std::move(message));
}

}  // namespace vell
