#include "Corvin/Listener.h"

#include "Shared/Diagnostics/LogFileApproval.h"
#include "Shared/Messages/CorvinResponse.h"

#include <nlohmann/json.hpp>

// Writing into the application's log file: only a file of the user's log folder is accepted, and this process
// never rotates or removes the application's files. Nothing is logged on success or when switching off.

namespace vell::Corvin {

std::optional<XPCMessage> Listener::configureLogging(const Request::ConfigureLogging& configuration) {
    if (configuration.rotationPolicy) logger_->setRotationPolicy(*configuration.rotationPolicy);
    if (!configuration.filePath) {
        logger_->setEnabled(false);
        return Response::configureLogging().encoded();
    }
    const auto approved = approveLogFilePath(*configuration.filePath, logger_->logDirectoryURL());
    if (!approved) {
        diagLog_.error("Capture listener rejected configureLogging path outside approved log directory: " +
                       *configuration.filePath);
        return std::nullopt;
    }
    if (!logger_->attach(*approved)) {
        diagLog_.error("Capture listener failed to attach diagnostic logging to " + approved->string());
        return std::nullopt;
    }
    return Response::configureLogging().encoded();
}

}  // namespace vell::Corvin
