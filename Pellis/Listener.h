#pragma once

#include "Pellis/SourcePIDCache.h"
#include "Platform/XPC/XPCListener.h"
#include "Platform/XPC/XPCMessage.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Diagnostics/ServiceLoggingConfigurator.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"

#include <memory>
#include <optional>
#include <string>

namespace vell::Pellis {

// The item service's one listener. It accepts every session of a peer from this build's team and answers each
// message from its own content: start, the logging configuration (the service then writes its lines into the
// application's own log file, never rotating it) and the owners of menu-bar windows from the source-process
// cache. A message that does not decode, and a logging configuration the service cannot take, get no reply.
//
// Messages are handled synchronously on the plumbing's threads, several sessions at once.
class Listener {
public:
    Listener(SourcePIDCache& cache, std::shared_ptr<DiagnosticLogger> logger);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Starts listening under "com.dravik.Vell.Pellis"; a failure is logged, and the service then serves no
    // session. Main thread, before the run loop starts.
    void activate();
    bool isActive() const { return xpcListener_ != nullptr; }

    // The reply to one message; absent sends none.
    std::optional<XPCMessage> handle(const XPCMessage& message);

private:
    Response sourcePIDs(const Request::SourcePIDs& request);
    void cancel();

    SourcePIDCache& cache_;
    const DiagLog diagLog_;
    const ServiceLoggingConfigurator logging_;
    const std::string name_ = kServiceName;
    std::unique_ptr<XPCListener> xpcListener_;
};

}  // namespace vell::Pellis
