#include "Vell/Items/SourcePIDSeed.h"

#include <tuple>

namespace vell {

bool SourcePIDSeed::isSameApartFromCaptureDate(const SourcePIDSeed& other) const {
    const auto fields = [](const SourcePIDSeed& seed) {
        return std::tie(seed.windowID, seed.windowOwnerGeneration, seed.windowFingerprint, seed.sourceGeneration,
                        seed.bundleIdentifier, seed.processName);
    };
    return fields(*this) == fields(other);
}

bool SourcePIDSeed::matches(const std::optional<SourceProcessIdentity>& identity) const {
    if (!identity || identity->generation != sourceGeneration) return false;
    if (bundleIdentifier) return identity->bundleIdentifier == bundleIdentifier;
    return processName && !processName->empty() && !identity->bundleIdentifier &&
           identity->processName == processName;
}

SourcePIDSeedsByWindow SourcePIDSeed::restoreSourcePIDs(const SourcePIDSeedsByWindow& seeds,
                                                        std::span<std::optional<ProcessID>> sourcePIDs,
                                                        std::span<const WindowInfo> windows,
                                                        const ProcessGeneration& controlCenter, WallInstant now,
                                                        const SourceProcessIdentityProvider& identityProvider,
                                                        Duration maximumAge) {
    SourcePIDSeedsByWindow applied;
    if (seeds.empty()) return applied;
    SourceProcessIdentityCache identities(identityProvider);
    for (std::size_t index = 0; index < windows.size() && index < sourcePIDs.size(); ++index) {
        if (sourcePIDs[index]) continue;
        const WindowInfo& window = windows[index];
        const auto seed = seeds.find(window.windowID);
        if (seed == seeds.end() || !seed->second.holds(window, controlCenter, now, maximumAge, identities)) continue;
        sourcePIDs[index] = seed->second.sourceGeneration.pid;
        applied.insert_or_assign(window.windowID, seed->second);
    }
    return applied;
}

std::optional<ProcessID> SourcePIDSeed::seededSourcePID(std::optional<ProcessID> current, const SourcePIDSeed* seed,
                                                        const WindowInfo& window,
                                                        const ProcessGeneration& controlCenter, WallInstant now,
                                                        SourceProcessIdentityCache& identities) {
    if (!seed || current == seed->sourceGeneration.pid) return current;
    if (seed->holds(window, controlCenter, now, kMaximumAge, identities)) return seed->sourceGeneration.pid;
    return current;
}

}  // namespace vell
