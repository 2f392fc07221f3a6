#include "Shared/WindowServer/Bridging.h"

#include "Shared/WindowServer/CGErrorDescription.h"

namespace vell {

Bridging::Bridging(WindowServer& windowServer, DiagLog log) : windowServer_(windowServer), log_(std::move(log)) {}

void Bridging::cgsSetConnectionProperty(const PropertyList& value, std::string_view key) const {
    const CGError error = windowServer_.setConnectionProperty(key, value);
    if (error != CGError::success) log_.error("cgsSetConnectionProperty failed with error " + description(error));
}

bool Bridging::getProcessForPID(ProcessID pid) const {
    ProcessSerialNumber process;
    const std::int32_t result = windowServer_.getProcessForPID(pid, process);
    // An exited process is no failure: it simply is not unresponsive.
    if (result == kProcessNotFound) return false;
    if (result != 0) {
        log_.error("getProcessForPID failed with error " + std::to_string(result));
        return false;
    }
    return windowServer_.eventIsAppUnresponsive(process);
}

}  // namespace vell
