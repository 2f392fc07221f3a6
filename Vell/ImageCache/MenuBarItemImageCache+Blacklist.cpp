/*
 * Keeps count of failed captures per item tag, so that an item failing repeatedly is left alone
 * for a while. The capture code asks isBlacklisted before using an item and afterwards reports
 * through recordCaptureFailure or recordCaptureSuccess. A success deletes the record, and so does
 * a finished cooldown, so counting then starts afresh. All of it lives in failedCaptures_.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/Diagnostics/DoubleDescription.h"

#include <fmt/format.h>

namespace vell {

bool MenuBarItemImageCache::isBlacklisted(const MenuBarItemTag& tag) {
    requireMainActor();
    const auto record = failedCaptures_.find(tag);
    if (record == failedCaptures_.end() || record->second.failureCount < kBlacklistThreshold) return false;
    if (WallClock::now() - record->second.lastFailureTime < kBlacklistCooldown) return true;
    // This query also changes state: once the cooldown is over the record goes, and the item needs
    // the full threshold of failures again before it is blocked.
    failedCaptures_.erase(record);
    return false;
}

void MenuBarItemImageCache::recordCaptureFailure(const MenuBarItem& item, WallInstant date) {
    requireMainActor();
    if (const auto record = failedCaptures_.find(item.tag); record != failedCaptures_.end()) {
        const std::int64_t before = record->second.failureCount;
        record->second.failureCount = before + 1;
        record->second.lastFailureTime = date;
        // True only on the failure that brings the count up to the threshold, so later failures do
        // not repeat the message.
        if (before == kBlacklistThreshold - 1) {
            log_.info(fmt::format("Item blacklisted after {} failures: {} (will retry after {}s cooldown)",
                                  kBlacklistThreshold, item.logDescription(),
                                  doubleDescription(toSeconds(kBlacklistCooldown))));
        }
    } else {
        failedCaptures_.emplace(item.tag, FailedCapture{item.tag, 1, date});
    }
    // Each failure also prunes stale records of other items, measured from the given date. A
    // record exactly as old as the window is dropped as well.
    std::erase_if(failedCaptures_,
                  [&](const auto& entry) { return !(entry.second.lastFailureTime > date - kFailurePruneWindow); });
}

void MenuBarItemImageCache::recordCaptureSuccess(const MenuBarItem& item) {
    requireMainActor();
    const std::optional<FailedCapture> removed = removeFailureRecord(item.tag);
    // A single failure followed by a success is not worth a message.
    if (removed && removed->failureCount >= 2) {
        log_.info(fmt::format("Item recovered after {} previous failures: {}", removed->failureCount,
                              item.logDescription()));
    }
}

std::optional<FailedCapture> MenuBarItemImageCache::removeFailureRecord(const MenuBarItemTag& tag) {
    const auto record = failedCaptures_.find(tag);
    if (record == failedCaptures_.end()) return std::nullopt;
    // Copied first, because the erase destroys the entry the iterator points to.
    FailedCapture removed = record->second;
    failedCaptures_.erase(record);
    return removed;
}

std::unordered_set<MenuBarItemTag> MenuBarItemImageCache::failedCaptureTags() const {
    std::unordered_set<MenuBarItemTag> tags;
    for (const auto& [tag, record] : failedCaptures_) tags.insert(tag);
    return tags;
}

std::optional<FailedCapture> MenuBarItemImageCache::failureRecord(const MenuBarItemTag& tag) const {
    const auto record = failedCaptures_.find(tag);
    if (record == failedCaptures_.end()) return std::nullopt;
    return record->second;
}

}  // namespace vell
