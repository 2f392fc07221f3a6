#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Platform/SkyLight/SkyLight.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <mutex>

namespace vell::Corvin {

// The window server's private framework, opened at run time from the path the service's Info.plist names under
// VellSkyLightFrameworkPath, and its image function, looked up by name. Each is settled on first use, once per
// process: a failure lasts until the process ends. Safe from any thread.
class SkyLightAPI {
public:
    static constexpr const char* kFrameworkPathKey = "VellSkyLightFrameworkPath";

    // `bundle`, the service's own, must outlive this.
    SkyLightAPI(const Bundle& bundle, DiagLog diagLog);

    // The dynamic loader's handle of the framework, or null.
    void* frameworkHandle();
    // The framework's image function, or null.
    WindowListImageFunction imageFunction();

private:
    void openFramework();
    void findImageFunction();

    const Bundle& bundle_;
    const DiagLog diagLog_;
    std::once_flag frameworkOnce_;
    std::once_flag functionOnce_;
    void* frameworkHandle_ = nullptr;
    WindowListImageFunction imageFunction_ = nullptr;
};

}  // namespace vell::Corvin
