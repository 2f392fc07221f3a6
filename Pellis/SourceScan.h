#pragma once

#include "Pellis/CachedApplication.h"
#include "Pellis/ExtrasMenuBarProbe.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace vell::Pellis {

// What a scan's summary line counts.
struct ScanCounters {
    int checkedApps = 0;
    int skippedApps = 0;  // in probe back-off when their turn came
    int appsWithExtrasBar = 0;
    int children = 0;
    int matches = 0;
};

// One scan of every current menu-bar item window against the running applications, in five phases, each on the
// windows the earlier ones left unresolved:
//   1. a child of an application's extras bar whose centre lies within 1 point of a window's centre (disabled
//      children of other applications skipped; Control Center's generic slots left for later phases);
//   2. a dotted title equal, in any letter case, to the bundle identifier of exactly one application;
//   3. a title that names an application, matched to that application's nearest child within 20 points;
//   4. marker pairs (MarkerPairResolver);
//   5. a title of three or more dot parts that is a running application's bundle identifier.
// Every match goes to `store` as it is made. Runs under the cache's scan lock; no lock is held while it asks
// an application.
class SourceScan {
public:
    using Records = std::vector<std::shared_ptr<CachedApplication>>;
    using Store = std::function<void(WindowID, ProcessID)>;

    static constexpr std::string_view kOwnBundleIdentifier = "com.dravik.Vell";
    static constexpr std::string_view kControlCenterBundleIdentifier = "com.apple.controlcenter";
    static constexpr std::string_view kControlItemPrefix = "Vell.ControlItem.";
    static constexpr double kCentreTolerance = 1.0;
    static constexpr double kNearestChildTolerance = 20.0;

    // `apps` in the order they are visited: those with a known extras bar first.
    SourceScan(std::vector<WindowInfo> windows, Records apps, const ExtrasMenuBarProbe& probe, Workspace& workspace,
               const DiagLog& log, Store store);

    void run();

    const std::vector<WindowInfo>& windows() const { return windows_; }
    const Records& apps() const { return apps_; }
    const std::set<WindowID>& unresolved() const { return unresolved_; }
    const ScanCounters& counters() const { return counters_; }

private:
    void matchChildrenAtCentres();
    void matchChildrenAtCentres(const CachedApplication& application, const lorvick::UIElement& bar);
    void matchExactTitles();
    void matchNearestChildren();
    void matchNearestChildren(CachedApplication& application, const std::string& bundleIdentifier);
    // Phase 4; the marker windows, which phase 5 leaves alone.
    std::set<WindowID> matchMarkerPairs();
    void matchTitleIdentities(const std::set<WindowID>& markerIDs);

    std::optional<lorvick::UIElement> timedProbe(CachedApplication& application);
    bool isUnresolved(WindowID window) const { return unresolved_.contains(window); }
    void store(WindowID window, ProcessID pid);

    const std::vector<WindowInfo> windows_;
    const Records apps_;
    const ExtrasMenuBarProbe& probe_;
    Workspace& workspace_;
    const DiagLog& log_;
    const Store store_;
    std::set<WindowID> unresolved_;
    ScanCounters counters_;
};

}  // namespace vell::Pellis
