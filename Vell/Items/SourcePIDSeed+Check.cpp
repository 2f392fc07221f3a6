/*
 * Decides whether a stored seed still applies to a window, comparing its age, window, owning
 * process, fingerprint and source process in turn and refusing at the first mismatch.
 */
#include "Vell/Items/SourcePIDSeed.h"
#include "Vell/Items/SystemNamespaceNames.h"

namespace vell {

// Cheapest tests first: the fingerprint and the source process's identity come last.
bool SourcePIDSeed::holds(const WindowInfo& window, const ProcessGeneration& controlCenter, WallInstant now,
                          Duration maximumAge, SourceProcessIdentityCache& identities) const {
    const Duration age = now - capturedAt;
    // A capture date ahead of `now` gives a negative age and is refused; an age of exactly
    // maximumAge still passes.
    if (age < Duration::zero() || age > maximumAge) return false;
    if (windowID != window.windowID || windowOwnerGeneration != controlCenter) return false;
    if (window.ownerPID != windowOwnerGeneration.pid) return false;
    const auto& owner = identities.identity(window.ownerPID);
    // A pid can be reused by a later process, so the running owner's generation must match as
    // well.
    if (!owner || owner->generation != windowOwnerGeneration) return false;
    if (owner->bundleIdentifier != SystemNamespaceNames::controlCenter) return false;
    if (SourcePIDWindowFingerprint::forWindow(window) != windowFingerprint) return false;
    return matches(identities.identity(sourceGeneration.pid));
}

}  // namespace vell
