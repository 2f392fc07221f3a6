/*
 * Decides which log files should go, without touching the disk itself. Protected files leave the
 * list first, the others are sorted newest first, and each is kept only while it is young enough
 * and there is room.
 */
#include "Shared/Diagnostics/LogRetention.h"

#include <algorithm>

namespace vell {

namespace {

void sortNewestFirst(std::vector<LogFileEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const LogFileEntry& a, const LogFileEntry& b) {
        if (a.creationDate != b.creationDate) return a.creationDate > b.creationDate;
        // The path settles equal dates, so the choice does not depend on the order in which the
        // folder was listed.
        return a.url.native() < b.url.native();
    });
}

}  // namespace

std::vector<std::filesystem::path> selectFilesToRemove(std::vector<LogFileEntry> entries, std::int64_t retentionDays,
                                                       std::int64_t maxFileCount, WallInstant now,
                                                       const std::set<std::filesystem::path>& protectedURLs) {
    const auto cutoff = now - std::chrono::seconds(retentionDays * kSecondsPerRetentionDay);
    std::erase_if(entries, [&](const LogFileEntry& entry) { return protectedURLs.contains(entry.url); });
    sortNewestFirst(entries);

    // Never above zero when the protected files alone reach the count: then every other file goes.
    const std::int64_t allowance = maxFileCount - static_cast<std::int64_t>(protectedURLs.size());
    // With a maxFileCount of 5 and two protected paths the allowance is 3: the three newest others
    // stay if their age permits. A file created exactly at the cutoff is kept, while one dated
    // distantPast() falls before it and goes.
    std::int64_t kept = 0;
    std::vector<std::filesystem::path> removed;
    for (const auto& entry : entries) {
        if (entry.creationDate < cutoff || kept >= allowance) {
            removed.push_back(entry.url);
        } else {
            ++kept;
        }
    }
    return removed;
}

}  // namespace vell
