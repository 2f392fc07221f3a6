#pragma once

#include "Corvin/BatchCapture.h"
#include "Platform/XPC/XPCListener.h"
#include "Platform/XPC/XPCMessage.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Diagnostics/ServiceLoggingConfigurator.h"
#include "Shared/Messages/CorvinRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vell::Corvin {

// The capture service's one listener: it answers the application's requests, captures one batch at a time, and
// has the process replaced after a recycle request or once 1800 composites have been taken.
class Listener {
public:
    static constexpr const char* kServiceName = "com.dravik.Vell.Corvin";
    // Composites a process takes before it has itself replaced.
    static constexpr std::int64_t kRecycleAfterCaptures = 1800;

    // `scheduleRecycle` ends the process once the answer being handled has gone out. `instanceID` names this
    // process in every batch answer.
    Listener(const BatchCapture& capture, std::shared_ptr<DiagnosticLogger> logger,
             std::function<void()> scheduleRecycle, std::uint64_t instanceID);

    // Eight random bytes: a new process draws another with overwhelming likelihood.
    static std::uint64_t drawInstanceID();

    // Starts listening for the application, accepting only peers of this build's team. Failures are logged.
    void activate();

    // The answer to one received message; none means no reply.
    std::optional<XPCMessage> handle(const XPCMessage& message);

private:
    XPCMessage captureBatch(const CaptureBatchRequest& batch);
    XPCMessage recycle();

    const BatchCapture& capture_;
    const std::function<void()> scheduleRecycle_;
    const DiagLog diagLog_;
    const ServiceLoggingConfigurator logging_;
    std::unique_ptr<XPCListener> xpcListener_;
    std::mutex captureLock_;  // held around each batch
    const std::uint64_t instanceID_;
    std::int64_t captureCount_ = 0;  // composites taken by this process; under captureLock_
};

}  // namespace vell::Corvin
