/*
 * Sends each message to the system log under one subsystem, worked out on the first call.
 */
#include "Platform/XPC/XPCLog.h"

#include "Platform/Bundle/Bundle.h"

namespace vell::xpc {

void logXPC(LogLevel level, const std::string& message) {
    static const std::string subsystem = Bundle::main().identifier().value_or("com.dravik.Vell");
    writeToSystemLog({level, subsystem, "XPC", message});
}

}  // namespace vell::xpc
