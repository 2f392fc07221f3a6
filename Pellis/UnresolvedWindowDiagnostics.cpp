/*
 * Writes the log account of windows that a scan could not match, so that a near miss can be told
 * from a missing child. dumpIfDue() first claims a turn, then reads the bars into plain values,
 * and builds its lines from those readings alone. The window lines and bar lines therefore
 * describe the same moment's readings, and the applications are not asked again for each window.
 * Only the record of the last account outlives a call, and it sits behind its own lock.
 */
#include "Pellis/UnresolvedWindowDiagnostics.h"

#include "Pellis/AccessibilityReads.h"
#include "Pellis/ApplicationName.h"
#include "Pellis/WindowGeometry.h"
#include "Shared/Diagnostics/DoubleDescription.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace vell::Pellis {

namespace {

constexpr std::size_t kNearestShown = 3;

// One child as seen from one window. The name is borrowed from a BarReading, so the readings must
// outlive the candidate and stay unchanged.
struct Candidate {
    double distance = 0;
    const std::string* app = nullptr;
    Rect frame;
    std::optional<bool> enabled;
};

std::string enabledText(std::optional<bool> enabled) {
    if (!enabled) return "nil";
    return *enabled ? "true" : "false";
}

std::string nearestText(const std::vector<Candidate>& candidates) {
    std::string text;
    // The smaller of the two bounds keeps a list of fewer than three within range, and an empty
    // list gives empty text.
    for (std::size_t index = 0; index < std::min(kNearestShown, candidates.size()); ++index) {
        const auto& candidate = candidates[index];
        if (index > 0) text += ", ";
        text += fmt::format("{}@{:.1f}(enabled={})", *candidate.app, candidate.distance, enabledText(candidate.enabled));
    }
    return text;
}

}  // namespace

void UnresolvedWindowDiagnostics::dumpIfDue(const std::vector<WindowInfo>& windows, const Records& apps,
                                            const std::set<WindowID>& unresolved) {
    if (!takeTurn(unresolved)) return;
    log_.debug("SourcePIDCache diag: " + std::to_string(unresolved.size()) +
               " window(s) unresolved after batch, dumping details");
    const auto bars = readBars(apps);
    for (const auto& window : windows) {
        if (unresolved.contains(window.windowID)) log_.debug(windowLine(window, bars));
    }
    for (const auto& bar : bars) {
        if (!bar.children.empty()) log_.debug(barLine(bar));
    }
}

// Checks and records the turn in one locked step, before anything is written; the lock is free
// again when the bars are read.
bool UnresolvedWindowDiagnostics::takeTurn(const std::set<WindowID>& unresolved) {
    const auto now = ContinuousClock::now();
    return lastDump_.withLock([&](std::optional<LastDump>& last) {
        // For the set {7, 9} written at 0 s, the same set is refused at 299 s and accepted at 300
        // s. The set {7} is accepted at once and replaces it, so a return to {7, 9} is also due at
        // once.
        if (last && last->windows == unresolved && now - last->at < kRepeatInterval) return false;
        last = LastDump{unresolved, now};
        return true;
    });
}

// Each bar is probed and read once for the whole account; an application in probe back-off shows nothing.
std::vector<UnresolvedWindowDiagnostics::BarReading> UnresolvedWindowDiagnostics::readBars(const Records& apps) const {
    std::vector<BarReading> bars;
    for (const auto& application : apps) {
        const auto bar = probe_(*application);
        if (!bar) continue;
        BarReading reading{applicationName(application->runningApp(), "pid="), 0, {}};
        const auto children = childrenOf(*bar);
        // Counts the children before frames are read, so the bar line can show a childCount higher
        // than the number of frames it lists.
        reading.childCount = children.size();
        for (const auto& child : children) {
            // A child without a frame has no distance and is dropped; one without a readable
            // enabled state is kept and shown as nil.
            if (const auto frame = frameOf(child)) reading.children.push_back({*frame, enabledOf(child)});
        }
        bars.push_back(std::move(reading));
    }
    return bars;
}

std::string UnresolvedWindowDiagnostics::windowLine(const WindowInfo& window,
                                                    const std::vector<BarReading>& bars) const {
    const Point centre = centreOf(window.bounds);
    std::vector<Candidate> candidates;
    for (const auto& bar : bars) {
        for (const auto& child : bar.children) {
            candidates.push_back({distance(centre, centreOf(child.frame)), &bar.name, child.frame, child.enabled});
        }
    }
    // The sort must come before the closest child is taken from the front and the nearest three
    // are listed. Being stable, it leaves equal distances in application and child order, so
    // repeated accounts read alike.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    // Null when no bar gave a readable frame; the line then says nil for the frame, (none) for the
    // application and the largest double for the distance.
    const Candidate* closest = candidates.empty() ? nullptr : &candidates.front();
    return "SourcePIDCache diag unresolved: windowID=" + std::to_string(window.windowID) +
           " title=" + window.title.value_or("nil") + " bounds=" + describe(window.bounds) +
           " center=" + describe(centre) + " | cgOwner=" + ownerText(window.ownerPID) +
           " ownerName=" + window.ownerName.value_or("nil") +
           " | closestAXFrame=" + (closest ? describe(closest->frame) : "nil") +
           " in app=" + (closest ? *closest->app : "(none)") +
           " distance=" + doubleDescription(closest ? closest->distance : std::numeric_limits<double>::max()) +
           " closestAXEnabled=" + enabledText(closest ? closest->enabled : std::nullopt) +
           " | nearest=[" + nearestText(candidates) + "]";
}

std::string UnresolvedWindowDiagnostics::ownerText(ProcessID owner) const {
    const auto application = workspace_.runningApplication(owner);
    if (!application) return "nil";
    // Prefers the bundle identifier, then a non-empty localized name, then a question mark, as in
    // "?:pid=412".
    const auto name = application->bundleIdentifier.value_or(
        application->localizedName.empty() ? "?" : application->localizedName);
    return name + ":pid=" + std::to_string(owner);
}

std::string UnresolvedWindowDiagnostics::barLine(const BarReading& bar) {
    std::string frames;
    for (const auto& child : bar.children) {
        if (!frames.empty()) frames += " ";
        frames += "(x=" + doubleDescription(child.frame.minX()) + ",y=" + doubleDescription(child.frame.minY()) +
                  ",w=" + doubleDescription(child.frame.width()) + ",h=" + doubleDescription(child.frame.height()) +
                  ",enabled=" + enabledText(child.enabled) + ")";
    }
    return "SourcePIDCache diag app=" + bar.name + " extrasBar children=" + std::to_string(bar.childCount) +
           " frames=" + frames;
}

}  // namespace vell::Pellis
