#pragma once

#include "Pellis/ExtrasMenuBarProbeStore.h"
#include "Pellis/SourcePIDCache.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/WindowServer/Bridging.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/WorldFixture.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Support/TemporaryHome.h"

#include <memory>
#include <string>
#include <vector>

namespace vell::test {

// The item service's cache on a simulated MacBook in this process, in virtual time: the service joined as a
// background process of its own and trusted for accessibility, its defaults domain in a fresh home, its
// system-log lines recorded. The cache is made by makeCache(), so a test can store a probe memory first.
class SourcePIDCacheTest : public sim::test::WorldTest {
protected:
    static constexpr const char* kServiceBundleIdentifier = "com.dravik.Vell.Pellis";

    SourcePIDCacheTest();
    ~SourcePIDCacheTest() override;

    Pellis::SourcePIDCache& makeCache();
    // The cache with its observers started and the first clean-up done.
    Pellis::SourcePIDCache& startCache();

    // An accessory application with fixed-width items of the given names (none: an application without items).
    sim::Pid launchWithItems(const std::string& bundleIdentifier, const std::vector<std::string>& autosaveNames = {});
    // The record the window server gives for the item's window.
    WindowInfo recordOf(sim::StatusItemID item) const;
    std::shared_ptr<Pellis::CachedApplication> recordFor(sim::Pid pid) const;

    // The lines a category of the service wrote to the system log, in order.
    std::vector<std::string> messages(const std::string& category = "SourcePIDCache") const {
        return systemLog.messages(category);
    }
    std::size_t countOf(const std::string& message, const std::string& category = "SourcePIDCache") const;
    std::size_t countStartingWith(const std::string& prefix, const std::string& category = "SourcePIDCache") const;
    // How many scans the cache began: each logs its cache miss first.
    std::size_t scanCount() const { return countStartingWith("SourcePIDCache.pid: cache miss for windowID "); }

    TemporaryHome home{"pellis"};
    SystemLogRecorder systemLog;
    std::shared_ptr<DiagnosticLogger> logger;
    DisplayID builtIn = world.attachDisplay(macBookDisplay());
    sim::WorldService service{world};
    SimulatedPlatform platform{std::make_unique<sim::LocalLink>(
        service, loop, sim::ProcessIdentity::current(kServiceBundleIdentifier, "Pellis", ActivationPolicy::prohibited))};
    PlatformBinding binding{platform};
    sim::Link& link = platform.link();
    Bridging bridging{platform.windowServer(), DiagLog("Bridging", logger)};
    Workspace& workspace = platform.workspace();
    UserDefaults defaults{kServiceBundleIdentifier};
    Pellis::ExtrasMenuBarProbeStore probeStore{defaults, DiagLog("ExtrasMenuBarProbeStore", logger)};
    std::unique_ptr<Pellis::SourcePIDCache> cache;
};

}  // namespace vell::test
