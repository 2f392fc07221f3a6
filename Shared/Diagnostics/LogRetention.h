#pragma once

#include "Shared/Diagnostics/LogFileListing.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

namespace vell {

constexpr std::int64_t kSecondsPerRetentionDay = 86'400;

// The log files to remove so that, beside the protected ones, at most `maxFileCount` minus the number of
// protected files survive, all created less than `retentionDays` days before `now`; newest files survive
// first. Protected files are never removed. Answers in the order it decided them (newest first). The limits
// are a clamped policy's (RotationPolicy::clamped).
std::vector<std::filesystem::path> selectFilesToRemove(std::vector<LogFileEntry> entries, std::int64_t retentionDays,
                                                       std::int64_t maxFileCount, WallInstant now,
                                                       const std::set<std::filesystem::path>& protectedURLs);

}  // namespace vell
