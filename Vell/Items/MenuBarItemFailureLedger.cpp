/*
 * Keeps three tables per item identifier: back-off history, provisional failure counts and dated
 * marks. A failure first extends the back-off, then, if it may mean an unresponsive owner, raises
 * the count until it becomes a mark; a response erases the item from all three. Only the marks are
 * stored, so persist() is called just where they change.
 */
#include "Vell/Items/MenuBarItemFailureLedger.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Items/MenuBarItem.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

constexpr std::int64_t kFailuresForMark = 3;
constexpr std::chrono::days kMarkLifetime{14};
constexpr std::chrono::seconds kBackoffStep{30};
constexpr std::chrono::seconds kBackoffCap{300};

std::string identifierOf(const MenuBarItem& item) {
    return MenuBarItemTag::normalizedIdentifier(item.tag.tagIdentifier());
}

// Only applications' items are marked: an owner known by a UUID or not at all cannot be told apart over time.
bool belongsToApplication(const MenuBarItem& item) {
    return item.tag.namespace_.kind() == MenuBarItemTag::Namespace::Kind::string;
}

}  // namespace

bool MenuBarItemFailureLedger::hasExpired(WallInstant markDate) {
    // A mark exactly 14 days old has expired already; the comparison is strict.
    return !(markDate > WallClock::now() - kMarkLifetime);
}

bool MenuBarItemFailureLedger::isMarkedUnresponsive(const MenuBarItem& item) {
    requireMainActor();
    const auto found = markDates_.find(identifierOf(item));
    if (found == markDates_.end()) return false;
    if (!hasExpired(found->second)) return true;
    // This query can therefore write to the settings, which is why it is not const.
    markDates_.erase(found);
    persist();
    return false;
}

bool MenuBarItemFailureLedger::isBackingOff(const MenuBarItem& item, ContinuousInstant now) const {
    return isBackingOff(identifierOf(item), now);
}

bool MenuBarItemFailureLedger::isBackingOff(std::string_view identifier, ContinuousInstant now) const {
    requireMainActor();
    const auto found = backoffHistory_.find(identifier);
    if (found == backoffHistory_.end()) return false;
    // The window grows by 30 seconds per failure: 4 failures give 120 seconds, and from the 10th
    // on it stays at 300.
    const std::int64_t failures = std::max<std::int64_t>(found->second.count, 1);
    const Duration window = std::min<Duration>(kBackoffStep * failures, kBackoffCap);
    return now - found->second.lastFailure < window;
}

void MenuBarItemFailureLedger::recordFailure(const MenuBarItem& item, bool isDefinitive, ContinuousInstant now) {
    requireMainActor();
    const std::string identifier = identifierOf(item);
    Backoff& backoff = backoffHistory_[identifier];
    // A new entry starts at count 0, so the first failure stores 1. The old count is read before
    // the entry is overwritten.
    backoff = {backoff.count + 1, now};
    // The back-off above is already recorded at this point, so these failures still delay the next
    // attempt.
    if (isDefinitive || !belongsToApplication(item)) return;
    // An item already marked skips the count: its mark gets today's date and the 14 days start
    // over.
    if (markDates_.contains(identifier)) {
        mark(identifier);
        return;
    }
    const std::int64_t failures = ++provisionalMarks_[identifier];
    // With a limit of 3, failures 1 and 2 only log; the third sets the mark.
    if (failures >= kFailuresForMark) {
        mark(identifier);
        log_.info("Marked " + identifier + " as unresponsive to synthetic events");
    } else {
        log_.debug(identifier + " failed " + std::to_string(failures) + " time(s); waiting for " +
                   std::to_string(kFailuresForMark) + " before marking it");
    }
}

void MenuBarItemFailureLedger::recordResponse(const MenuBarItem& item) {
    requireMainActor();
    const std::string identifier = identifierOf(item);
    backoffHistory_.erase(identifier);
    provisionalMarks_.erase(identifier);
    // The other two tables are not stored, so without a mark there is nothing to write.
    if (markDates_.erase(identifier) == 0) return;
    persist();
    log_.info(identifier + " answered again; cleared unresponsive mark");
}

void MenuBarItemFailureLedger::removeAll() {
    requireMainActor();
    backoffHistory_.clear();
    provisionalMarks_.clear();
    if (markDates_.empty()) return;
    markDates_.clear();
    persist();
}

void MenuBarItemFailureLedger::mark(const std::string& identifier) {
    markDates_.insert_or_assign(identifier, WallClock::now());
    persist();
}

}  // namespace vell
