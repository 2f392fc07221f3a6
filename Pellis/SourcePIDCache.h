#pragma once

#include "Pellis/CachedApplication.h"
#include "Pellis/ExtrasMenuBarProbe.h"
#include "Pellis/ExtrasMenuBarProbeStore.h"
#include "Pellis/UnresolvedWindowDiagnostics.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/Locked.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace vell::Pellis {

// The item service's memory of which process really owns each menu-bar window. A window that is not cached
// starts one scan of every current menu-bar item window (SourceScan), whose every match is kept until the window
// or its process goes; windows a scan leaves unresolved are not scanned for again for 5, then 15, then 60
// seconds, and are accounted for in the log (UnresolvedWindowDiagnostics). One
// record per running application keeps its extras bar and probe back-off; a clean-up when an application
// launches or quits, and every 300 seconds, keeps everything in step with the running applications and the
// menu-bar windows.
//
// pids() and pid() may be called from any thread, several at once; one scan runs at a time. Locks are taken in
// the order scan lock, state lock, record lock, and none is held across a call to another application. Time
// comes from the process's clock (virtual in tests).
class SourcePIDCache {
public:
    // What the cache reads and where its periodic clean-up runs.
    struct Facilities {
        const Bridging& bridging;
        Workspace& workspace;
        const ExtrasMenuBarProbeStore& probeStore;
        Executor& mainExecutor;
    };

    struct State {
        std::vector<std::shared_ptr<CachedApplication>> apps;
        std::map<WindowID, ProcessID> pids;                     // found owners; no time-out
        std::map<WindowID, ContinuousInstant> negativeUntil;    // not scanned for again before
        std::map<WindowID, int> negativeFailures;               // scans in a row that left the window unresolved

        // Renews the negative entries of the windows a scan at `now` left unresolved, dropping expired ones.
        void recordUnresolved(const std::set<WindowID>& unresolved, ContinuousInstant now);
    };

    static constexpr auto kCleanupInterval = std::chrono::seconds(300);
    static constexpr double kUnresponsiveNotificationTimeout = 3.0;

    // Reads the stored probe memory and sets the window server's unresponsive notification time-out to 3
    // seconds, as the cache's life begins.
    static std::unique_ptr<SourcePIDCache> create(Facilities facilities, DiagLog log = DiagLog("SourcePIDCache"));

    SourcePIDCache(Facilities facilities, ProbeMemory storedMemory, DiagLog log);
    SourcePIDCache(const SourcePIDCache&) = delete;
    SourcePIDCache& operator=(const SourcePIDCache&) = delete;

    // Main executor, once: a clean-up now, then one whenever an application launches or quits and every 300
    // seconds, for as long as the cache lives.
    void startObservers();
    // Brings the records and caches in line with the running applications and the menu-bar windows, then
    // persists the probe memory (SourcePIDCache+Cleanup.cpp).
    void cleanup();

    // One answer per record, in order: the cached owner, or none. At most one scan per request, started by the
    // first record (with a non-empty frame) that is neither cached nor negatively cached.
    std::vector<std::optional<ProcessID>> pids(const std::vector<WindowInfo>& windows);
    // The owner of one window, scanning for it when it is not cached (SourcePIDCache+Resolution.cpp).
    std::optional<ProcessID> pid(const WindowInfo& window);

    // The records, in the order a scan visits them.
    std::vector<std::shared_ptr<CachedApplication>> applications() const;
    const ExtrasMenuBarProbe& probe() const { return probe_; }

private:
    // What the caches say about one window: its owner, that it is not to be scanned for yet, or nothing.
    struct CacheLookup {
        bool isHit = false;
        std::optional<ProcessID> owner;
    };

    // Whether the window needs a scan at `now`: neither cached nor in its negative back-off.
    bool needsResolving(WindowID window, ContinuousInstant now);
    // Looks the window up in both caches now and logs a hit as `hit` ("cache hit", "cache hit after scan lock").
    CacheLookup lookUp(WindowID window, const std::string& hit);
    // The scan itself, with the scan lock held and trust checked (SourcePIDCache+Resolution.cpp).
    std::optional<ProcessID> scan(const WindowInfo& requested);
    // The records with a known extras bar moved to the front, both groups in their order; that order is kept.
    std::vector<std::shared_ptr<CachedApplication>> applicationsKnownBarsFirst();
    // Merges the records' miss counts into `previous` and stores the result (SourcePIDCache+Cleanup.cpp).
    void persistProbeMemory(ProbeMemory previous);

    const Facilities facilities_;
    const DiagLog log_;
    const ExtrasMenuBarProbe probe_;
    UnresolvedWindowDiagnostics diagnostics_;
    mutable Locked<State> state_;
    Locked<ProbeMemory> probeMemory_;
    std::mutex scanLock_;
    Subscription observers_;
};

}  // namespace vell::Pellis
