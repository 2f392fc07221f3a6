#include "Shared/WindowServer/Bridging.h"

#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/WindowServer/CGErrorDescription.h"

namespace vell {

Bridging::Bridging(WindowServer& windowServer, DiagLog log) : windowServer_(windowServer), log_(std::move(log)) {}

Bridging Bridging::bound() { return Bridging(PlatformBinding::platform().windowServer()); }

bool Bridging::succeeded(CGError error, std::string_view call) const {
    if (error == CGError::success) return true;
    log_.error(std::string(call) + " failed with error " + description(error));
    return false;
}

void Bridging::cgsSetConnectionProperty(const PropertyList& value, std::string_view key) const {
    succeeded(windowServer_.setConnectionProperty(key, value), "cgsSetConnectionProperty");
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
