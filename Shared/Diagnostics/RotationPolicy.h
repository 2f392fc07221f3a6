#pragma once

#include <cstdint>

namespace vell {

// When the diagnostic log starts a new file and how many old files it keeps. The application sends its
// policy to both services, so the record crosses process boundaries (see RotationPolicy+Coding.h).
struct RotationPolicy {
    static constexpr std::uint64_t kMaxFileSizeLimit = std::uint64_t{1} << 40;
    static constexpr double kMaxRotationInterval = 365.0 * 86'400;  // seconds
    static constexpr std::int64_t kMaxRetentionDays = 3650;
    static constexpr std::int64_t kMaxFileCountLimit = 10'000;

    std::uint64_t maxFileSizeBytes = 0;  // a file at or above this size is rotated; 0: never by size
    double rotationInterval = 0;         // seconds; a file at least this old is rotated; 0: never by age
    std::int64_t retentionDays = 2;      // files created longer ago are removed
    std::int64_t maxFileCount = 50;      // the most files kept

    // The policy with every field brought into its range; a size or time limit that is not finite or not
    // positive turns that kind of rotation off.
    RotationPolicy clamped() const;

    bool operator==(const RotationPolicy&) const = default;
};

}  // namespace vell
