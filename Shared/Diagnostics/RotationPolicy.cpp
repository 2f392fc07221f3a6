/*
 * Produces a copy of a policy with each field forced into its range, leaving the original
 * unchanged.
 */
#include "Shared/Diagnostics/RotationPolicy.h"

#include <algorithm>
#include <cmath>

namespace vell {

RotationPolicy RotationPolicy::clamped() const {
    return {
        .maxFileSizeBytes = std::min(maxFileSizeBytes, kMaxFileSizeLimit),
        .rotationInterval = std::isfinite(rotationInterval) ? std::clamp(rotationInterval, 0.0, kMaxRotationInterval) : 0,
        .retentionDays = std::clamp<std::int64_t>(retentionDays, 1, kMaxRetentionDays),
        .maxFileCount = std::clamp<std::int64_t>(maxFileCount, 1, kMaxFileCountLimit),
    };
}

}  // namespace vell
