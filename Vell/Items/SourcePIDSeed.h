#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Items/ProcessGeneration.h"
#include "Vell/Items/SourcePIDWindowFingerprint.h"
#include "Vell/Items/SourceProcessIdentityCache.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vell {

struct MenuBarItem;
struct SourcePIDSeed;

using SourcePIDSeedsByWindow = std::unordered_map<WindowID, SourcePIDSeed>;

// A remembered answer to "which process stands behind this Control Center window": window W, owned by this
// run of Control Center and looking like this, belongs to this run of process P. Seeds fill in answers the
// item service leaves empty, across an empty answer and across a relaunch of the application, but only while
// every part of them can be proved still true and for a few minutes at most. Main thread only.
struct SourcePIDSeed {
    WindowID windowID = 0;
    ProcessGeneration windowOwnerGeneration;
    SourcePIDWindowFingerprint windowFingerprint;
    ProcessGeneration sourceGeneration;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> processName;
    WallInstant capturedAt;

    // The oldest seed that may still be used.
    static constexpr Duration kMaximumAge = std::chrono::seconds(300);
    // An unchanged seed keeps its capture date this long, so a steady menu bar does not rewrite the defaults.
    static constexpr Duration kRefreshInterval = std::chrono::seconds(60);

    bool operator==(const SourcePIDSeed&) const = default;
    // Equal in every field but the capture date.
    bool isSameApartFromCaptureDate(const SourcePIDSeed& other) const;

    // Whether the identity is the same run of the source process under the same names: the bundle identifier
    // when the seed has one, else the same non-empty process name on a process without a bundle identifier.
    bool matches(const std::optional<SourceProcessIdentity>& identity) const;

    // The seed check: captured between `maximumAge` ago and now, for this window, whose owner is the running
    // Control Center `controlCenter`, looking as it did, and the source process still the same run. A window
    // without a fingerprint never passes.
    bool holds(const WindowInfo& window, const ProcessGeneration& controlCenter, WallInstant now,
               Duration maximumAge, SourceProcessIdentityCache& identities) const;

    // The seeds stored in the defaults, by window, a later entry for one window replacing an earlier one;
    // empty when none are stored or the stored data does not decode (SourcePIDSeed+Store.cpp).
    static SourcePIDSeedsByWindow loadPersistedSeeds(const UserDefaults& defaults = Defaults::store());
    // Stores the seeds in their order; nothing is written when they cannot be encoded or the defaults cannot
    // be written.
    static void persistSeeds(std::span<const SourcePIDSeed> seeds, UserDefaults& defaults = Defaults::store());

    // Fills each absent entry of `sourcePIDs` (one per window, by position) from the seed of its window when
    // that seed holds; never changes an entry that has a process. Answers the seeds applied, by window.
    static SourcePIDSeedsByWindow restoreSourcePIDs(const SourcePIDSeedsByWindow& seeds,
                                                    std::span<std::optional<ProcessID>> sourcePIDs,
                                                    std::span<const WindowInfo> windows,
                                                    const ProcessGeneration& controlCenter, WallInstant now,
                                                    const SourceProcessIdentityProvider& identityProvider,
                                                    Duration maximumAge);

    // The window's source process by its seed (which may be null): the seed's process when the seed holds at
    // the maximum age, also in place of a different current one; otherwise `current`.
    static std::optional<ProcessID> seededSourcePID(std::optional<ProcessID> current, const SourcePIDSeed* seed,
                                                    const WindowInfo& window, const ProcessGeneration& controlCenter,
                                                    WallInstant now, SourceProcessIdentityCache& identities);

    // Fresh seeds from resolved items whose windows Control Center (the `controlCenter` run) owns, leaving out
    // control items and the windows in `excluded`; the first item of a window decides. By window, ascending.
    static std::vector<SourcePIDSeed> makeSeeds(std::span<const MenuBarItem> items,
                                                const std::unordered_set<WindowID>& excluded,
                                                const std::unordered_map<WindowID, WindowInfo>& windows,
                                                const ProcessGeneration& controlCenter, WallInstant now,
                                                const SourceProcessIdentityProvider& identityProvider);

    // Combining seeds.
    // The fresh seeds, plus each surviving seed that is unchanged but for its capture date from its previous
    // baseline and has no fresh seed.
    static SourcePIDSeedsByWindow mergedBaselines(const SourcePIDSeedsByWindow& previous,
                                                  std::span<const SourcePIDSeed> fresh,
                                                  const SourcePIDSeedsByWindow& surviving);
    // The surviving seeds with the fresh ones replacing or joining them, by window, ascending.
    static std::vector<SourcePIDSeed> combinedSeeds(std::span<const SourcePIDSeed> fresh,
                                                    const SourcePIDSeedsByWindow& surviving);
    // Each seed, or the stored one it equals but for a capture date less than `refreshInterval` old. By window,
    // ascending.
    static std::vector<SourcePIDSeed> stabilizedSeeds(std::span<const SourcePIDSeed> seeds,
                                                      const SourcePIDSeedsByWindow& stored, WallInstant now,
                                                      Duration refreshInterval);
};

}  // namespace vell
