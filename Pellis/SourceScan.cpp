/*
 * Finds owners for a snapshot of windows by trying cheap geometric evidence first and titles
 * afterwards. run() drives the phases in a fixed order over windows_ and apps_, neither of which
 * changes during the scan. The phases share unresolved_, which starts with the ID of each window
 * and only shrinks: store() hands a pair to the callback, takes the window out and counts the
 * match. Phases 2 to 5 look only at windows still in that set, so an earlier phase's answer stands
 * against them. Phases 1 and 3 question applications through the probe, phases 4 and 5 consult the
 * workspace, and phase 2 needs nothing but the records.
 */
#include "Pellis/SourceScan.h"

#include "Pellis/AccessibilityReads.h"
#include "Pellis/ApplicationName.h"
#include "Pellis/MarkerPairResolver.h"
#include "Pellis/TitleText.h"
#include "Pellis/WindowGeometry.h"
#include "Shared/Diagnostics/DurationDescription.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>

namespace vell::Pellis {

namespace {

using namespace std::chrono_literals;

// The limit is inclusive: a probe of exactly 50 ms is logged, one of 49 ms is not.
constexpr auto kSlowProbe = 50ms;

const std::optional<std::string>& bundleOf(const CachedApplication& application) {
    return application.runningApp().bundleIdentifier;
}

bool hasDot(std::string_view text) { return text.find('.') != std::string_view::npos; }

// Empty parts do not count: "com.example.app" gives 3, while "a..b." gives 2, from "a" and "b".
std::size_t nonEmptyDotParts(std::string_view title) {
    const auto parts = dotComponents(title);
    return static_cast<std::size_t>(
        std::count_if(parts.begin(), parts.end(), [](std::string_view part) { return !part.empty(); }));
}

std::string arrow(WindowID window, ProcessID pid) {
    return "windowID=" + std::to_string(window) + " → PID " + std::to_string(pid);
}

}  // namespace

SourceScan::SourceScan(std::vector<WindowInfo> windows, Records apps, const ExtrasMenuBarProbe& probe,
                       Workspace& workspace, const DiagLog& log, Store store)
    : windows_(std::move(windows)),
      apps_(std::move(apps)),
      probe_(probe),
      workspace_(workspace),
      log_(log),
      store_(std::move(store)) {
    // The set keeps one entry per window ID, so a repeated ID needs only one match to be resolved.
    for (const auto& window : windows_) unresolved_.insert(window.windowID);
}

void SourceScan::run() {
    matchChildrenAtCentres();
    if (!unresolved_.empty()) matchExactTitles();
    matchNearestChildren();
    // With nothing left over, phase 4 is skipped and no markers are known; the empty set does no
    // harm, because phase 5 then passes over each window as resolved.
    const auto markerIDs = unresolved_.empty() ? std::set<WindowID>{} : matchMarkerPairs();
    matchTitleIdentities(markerIDs);
}

// The one place where a match is recorded, so the callback, the set and the counter stay in step.
// The counter counts calls, not distinct windows.
void SourceScan::store(WindowID window, ProcessID pid) {
    store_(window, pid);
    unresolved_.erase(window);
    ++counters_.matches;
}

std::optional<lorvick::UIElement> SourceScan::timedProbe(CachedApplication& application) {
    const auto start = ContinuousClock::now();
    auto bar = probe_(application);
    const auto took = ContinuousClock::now() - start;
    if (took >= kSlowProbe) {
        log_.debug("SourcePIDCache.pid: slow extras-bar probe: " + applicationName(application.runningApp(), "pid ") +
                   " took " + durationDescription(took));
    }
    return bar;
}

// Phase 1.
void SourceScan::matchChildrenAtCentres() {
    // The loop ends as soon as nothing is unresolved, which is why visiting applications with
    // known bars first saves probes. If the third application settles the last window, checkedApps
    // stays at 3.
    for (std::size_t index = 0; index < apps_.size() && !unresolved_.empty(); ++index) {
        CachedApplication& application = *apps_[index];
        counters_.checkedApps = static_cast<int>(index + 1);
        // This check feeds only the counter; the probe is still called and decides for itself what
        // to answer.
        if (application.isBackingOff(ContinuousClock::now())) ++counters_.skippedApps;
        const auto bar = timedProbe(application);
        if (!bar) continue;
        ++counters_.appsWithExtrasBar;
        matchChildrenAtCentres(application, *bar);
    }
}

void SourceScan::matchChildrenAtCentres(const CachedApplication& application, const lorvick::UIElement& bar) {
    // The own application's children count whether enabled or not.
    const bool isOwn = bundleOf(application) == kOwnBundleIdentifier;
    for (const auto& child : childrenOf(bar)) {
        ++counters_.children;
        // The enabled state is optional, and an empty optional does not equal false: a child whose
        // state cannot be read is still considered.
        if (!isOwn && enabledOf(child) == false) continue;
        const auto frame = frameOf(child);
        if (!frame) continue;
        const Point centre = centreOf(*frame);
        // Takes the first window in snapshot order within the tolerance, not the nearest, and does
        // not ask whether it is already resolved. For a window centred at (1215, 18.5), a child at
        // (1215.5, 18.5) fits and one at (1216.5, 18.5) does not.
        const auto window = std::find_if(windows_.begin(), windows_.end(), [&](const WindowInfo& candidate) {
            return distance(centreOf(candidate.bounds), centre) <= kCentreTolerance;
        });
        if (window == windows_.end()) continue;
        // A generic slot of Control Center stands for another application's item: later phases decide.
        if (MarkerPairResolver::isControlCenterSlot(bundleOf(application), window->title,
                                                    kControlCenterBundleIdentifier)) {
            continue;
        }
        store(window->windowID, application.pid());
    }
}

// Phase 2.
void SourceScan::matchExactTitles() {
    std::vector<std::string> candidates;
    std::map<std::string, ProcessID> pidOfBundle;
    for (const auto& application : apps_) {
        const auto& bundleIdentifier = bundleOf(*application);
        if (!bundleIdentifier) continue;
        // The first process with an identifier keeps the entry. Each identifier is entered before
        // it can become a candidate, so the at() lookup below cannot throw.
        pidOfBundle.try_emplace(*bundleIdentifier, application->pid());
        if (*bundleIdentifier == kOwnBundleIdentifier || *bundleIdentifier == kControlCenterBundleIdentifier) continue;
        candidates.push_back(*bundleIdentifier);
    }
    if (candidates.empty()) return;
    for (const auto& window : windows_) {
        if (!isUnresolved(window.windowID) || !window.title || window.title->empty()) continue;
        const auto title = lowercased(*window.title);
        if (!hasDot(title)) continue;
        // Pointers into candidates stay valid because the vector no longer grows once this loop
        // begins.
        std::vector<const std::string*> matched;
        for (const auto& candidate : candidates) {
            if (lowercased(candidate) == title) matched.push_back(&candidate);
        }
        // Two running processes with the same identifier each add a candidate, so their title
        // matches twice and the window is left to later phases rather than given to either.
        if (matched.size() != 1) continue;
        const ProcessID pid = pidOfBundle.at(*matched.front());
        store(window.windowID, pid);
        log_.info("SourcePIDCache exact-title resolution: " + arrow(window.windowID, pid) + " via title=" +
                  *matched.front());
    }
}

// Phase 3.
void SourceScan::matchNearestChildren() {
    for (const auto& application : apps_) {
        if (unresolved_.empty()) return;
        if (const auto& bundleIdentifier = bundleOf(*application)) matchNearestChildren(*application, *bundleIdentifier);
    }
}

// Gathers the windows whose titles name this application before probing it, so an application no
// title names costs no call.
void SourceScan::matchNearestChildren(CachedApplication& application, const std::string& bundleIdentifier) {
    std::vector<const WindowInfo*> candidates;
    for (const auto& window : windows_) {
        if (isUnresolved(window.windowID) && MarkerPairResolver::titleNamesBundle(window.title, bundleIdentifier)) {
            candidates.push_back(&window);
        }
    }
    if (candidates.empty()) return;
    const auto bar = probe_(application);
    if (!bar) return;
    std::vector<Point> centres;
    for (const auto& child : childrenOf(*bar)) {
        // Unlike phase 1, this makes no exception for the own application: its disabled children
        // are skipped too.
        if (enabledOf(child) == false) continue;
        if (const auto frame = frameOf(child)) centres.push_back(centreOf(*frame));
    }
    if (centres.empty()) return;
    for (const WindowInfo* window : candidates) {
        const Point centre = centreOf(window->bounds);
        double nearest = std::numeric_limits<double>::infinity();
        // With child centres 18 and 35 points away, nearest becomes 18 and the window is stored;
        // at 21 it would stay unresolved. A child is not used up, so it can serve several windows.
        for (const Point child : centres) nearest = std::min(nearest, distance(centre, child));
        if (nearest <= kNearestChildTolerance) store(window->windowID, application.pid());
    }
}

// Phase 4.
std::set<WindowID> SourceScan::matchMarkerPairs() {
    std::set<ProcessID> running;
    for (const auto& application : workspace_.runningApplications()) running.insert(application.processIdentifier);
    std::vector<MarkerPairResolver::WindowRecord> records;
    for (const auto& window : windows_) {
        // An owner counts only while its process is running; otherwise the record carries none.
        const auto owner = running.contains(window.ownerPID) ? std::optional(window.ownerPID) : std::nullopt;
        // Resolved windows go in as well, since a marker may already have been matched by an
        // earlier phase; only the icons below are limited to unresolved windows.
        records.push_back({window.windowID, window.title, window.bounds.size, owner});
    }
    const auto markers = MarkerPairResolver::markers(records, kControlItemPrefix, kOwnBundleIdentifier);
    std::vector<MarkerPairResolver::UnresolvedIcon> icons;
    for (const auto& window : windows_) {
        if (isUnresolved(window.windowID)) icons.push_back({window.windowID, window.title, window.bounds.size});
    }
    const auto resolutions = MarkerPairResolver::resolve(icons, markers, kOwnBundleIdentifier,
                                                         kControlCenterBundleIdentifier, workspace_);
    for (const auto& resolution : resolutions) {
        log_.info("SourcePIDCache marker-pair resolution: " + arrow(resolution.iconWindowID, resolution.resolvedPID) +
                  " via marker windowID=" + std::to_string(resolution.markerWindowID) + " (title=" +
                  resolution.markerTitle + ")");
        store(resolution.iconWindowID, resolution.resolvedPID);
    }
    std::set<WindowID> markerIDs;
    for (const auto& marker : markers) markerIDs.insert(marker.windowID);
    return markerIDs;
}

// Phase 5.
void SourceScan::matchTitleIdentities(const std::set<WindowID>& markerIDs) {
    for (const auto& window : windows_) {
        // Markers must be excluded by ID: a title made of kControlItemPrefix and a further name
        // has three parts itself and would pass the count below.
        if (!isUnresolved(window.windowID) || markerIDs.contains(window.windowID) || !window.title) continue;
        if (nonEmptyDotParts(*window.title) < 3) continue;
        const auto pid = MarkerPairResolver::processWithBundleIdentifier(workspace_, *window.title);
        if (!pid) continue;
        log_.info("SourcePIDCache title-identity resolution: " + arrow(window.windowID, *pid) + " (title=" +
                  *window.title + ")");
        store(window.windowID, *pid);
    }
}

}  // namespace vell::Pellis
