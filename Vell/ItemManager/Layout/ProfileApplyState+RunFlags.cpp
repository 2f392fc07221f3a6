/*
 * Keeps the marks of a running apply as observed properties: the start time of an item order
 * restore, whose presence means one is running, and the bulk-apply flag. The begin and end calls
 * do not nest; a second begin just sets the value again.
 */
#include "Vell/ItemManager/Layout/ProfileApplyState.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

void ProfileApplyState::beginRestoringItemOrder() {
    requireMainActor();
    itemOrderRestoreStart_.set(WallClock::now());
}

void ProfileApplyState::endRestoringItemOrder() {
    requireMainActor();
    itemOrderRestoreStart_.set(std::nullopt);
}

bool ProfileApplyState::isRestoringItemOrder() const {
    requireMainActor();
    return itemOrderRestoreStart_.get().has_value();
}

const ObservedProperty<std::optional<WallInstant>>& ProfileApplyState::itemOrderRestoreStart() const {
    requireMainActor();
    return itemOrderRestoreStart_;
}

void ProfileApplyState::beginBulkApply() {
    requireMainActor();
    isBulkApplyInProgress_.set(true);
}

void ProfileApplyState::clearBulkApplyInProgress() {
    requireMainActor();
    isBulkApplyInProgress_.set(false);
}

const ObservedProperty<bool>& ProfileApplyState::isBulkApplyInProgress() const {
    requireMainActor();
    return isBulkApplyInProgress_;
}

// The old value is read before the flag is raised, so a guard made while a bulk apply runs puts
// back true, and one made outside puts back false.
ProfileApplyState::BulkApplyRaised::BulkApplyRaised(ProfileApplyState& state)
    : state_(state), before_(state.isBulkApplyInProgress_.get()) {
    state_.isBulkApplyInProgress_.set(true);
}

ProfileApplyState::BulkApplyRaised::~BulkApplyRaised() { state_.isBulkApplyInProgress_.set(before_); }

}  // namespace vell
