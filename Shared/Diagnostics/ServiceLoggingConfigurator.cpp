/*
 * Applies a logging configuration to the logger in a fixed order: the policy, then either
 * switching off or checking the path and attaching to it. Each outcome is reported through the
 * diagnostic log and the return value.
 */
#include "Shared/Diagnostics/ServiceLoggingConfigurator.h"

#include <utility>

namespace vell {

ServiceLoggingConfigurator::ServiceLoggingConfigurator(std::shared_ptr<DiagnosticLogger> logger, DiagLog diagLog,
                                                       PathCheck check, Texts texts)
    : logger_(std::move(logger)), diagLog_(std::move(diagLog)), check_(check), texts_(std::move(texts)) {}

bool ServiceLoggingConfigurator::configure(const std::optional<std::string>& filePath,
                                           const std::optional<RotationPolicy>& policy) const {
    // Without a policy the logger keeps the one it has.
    if (policy) logger_->setRotationPolicy(*policy);
    if (!filePath) {
        logger_->setEnabled(false);
        if (texts_.disabled) diagLog_.debug(*texts_.disabled);
        return true;
    }
    const auto checked = check_(*filePath, logger_->logDirectoryURL());
    // A refused path returns before the logger is told anything about it, so whatever it was
    // logging to stays as it was.
    if (!checked) {
        diagLog_.error(texts_.rejected + *filePath);
        return false;
    }
    if (!logger_->attach(*checked)) {
        diagLog_.error(texts_.attachFailed + checked->string());
        return false;
    }
    if (texts_.attached) diagLog_.debug(*texts_.attached + checked->string());
    return true;
}

}  // namespace vell
